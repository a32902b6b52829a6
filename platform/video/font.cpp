// The font data (generated at build time) and the lookups on it.
#include "platform/video/font.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "font_glyphs.h"
#include "platform/video/bios_text.h"
#include "platform/video/font_cp437.h"

namespace font {
namespace {

// Equality compares all 16 rows, so two pictures with the same hash still get separate entries.
struct RowsKey {
  std::array<unsigned char, kGlyphHeight> rows;
  bool operator==(const RowsKey&) const = default;
};

struct RowsHash {
  // Reads the rows as two 8-byte halves. Multiplying only one keeps glyphs with equal halves from
  // all hashing alike, as a plain XOR would give 0 for each.
  std::size_t operator()(const RowsKey& key) const {
    std::uint64_t a, b;
    std::memcpy(&a, key.rows.data(), 8);
    std::memcpy(&b, key.rows.data() + 8, 8);
    return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

using GlyphIndex = std::unordered_map<RowsKey, int, RowsHash>;

GlyphIndex BuildIndex() {
  GlyphIndex index;
  // The blanks (0, 32, 255) share one picture: it reads as the space.
  for (int code = 255; code >= 0; --code) {
    RowsKey key;
    std::memcpy(key.rows.data(), &kFontGlyphs[code * kGlyphHeight], kGlyphHeight);
    // Counting down lets the lowest code overwrite higher ones with the same picture; the blank
    // would end up as 0, hence the separate entry after the loop.
    index[key] = code;
  }
  RowsKey blank{};
  index[blank] = ' ';
  return index;
}

// Built on the first lookup and kept for the life of the process.
const GlyphIndex& Index() {
  static const GlyphIndex index = BuildIndex();
  return index;
}

}  // namespace

int CodeOfRows(const unsigned char* rows) {
  RowsKey key;
  std::memcpy(key.rows.data(), rows, kGlyphHeight);
  auto found = Index().find(key);
  return found == Index().end() ? -1 : found->second;
}

int CodeOfRows(const unsigned char* rows, unsigned ignoredRows) {
  if (ignoredRows == 0) return CodeOfRows(rows);
  // Rare (cells that fail the plain match): a plain search of the font.
  bool blank = true;
  // Tests the ignored rows too, so a pixel left in one would hide a blank.
  for (int y = 0; y < kGlyphHeight; ++y) blank = blank && rows[y] == 0;
  if (blank) return ' ';
  for (int code = 0; code < 256; ++code) {
    const unsigned char* glyph = &kFontGlyphs[code * kGlyphHeight];
    // Reaches 16 only when each row matches or is ignored. With bit 14 set, glyphs differing only
    // in row 14 both read as the lower code.
    int y = 0;
    while (y < kGlyphHeight && (ignoredRows >> y & 1 || glyph[y] == rows[y])) ++y;
    if (y == kGlyphHeight) return code;
  }
  return -1;
}

// Three bytes suffice for code points up to U+FFFF: U+2588 becomes E2 96 88.
std::string Utf8(unsigned char code) {
  char32_t c = kCp437ToUnicode[code];
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace font

namespace bios {

// Points into the static table, so the caller must not free it.
const unsigned char* Glyph(unsigned char code) { return &kFontGlyphs[code * font::kGlyphHeight]; }

}  // namespace bios
