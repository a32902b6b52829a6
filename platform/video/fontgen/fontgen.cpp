// Build-time tool: takes 8x16 console fonts (PSF1 or PSF2 with a Unicode
// table, gzip-compressed) and writes the C++ header that holds our code page
// 437 font, one 16-byte glyph for each of the 256 codes.
//
//   fontgen OUTPUT.h FONT.psf.gz [MORE.psf.gz ...]
//
// No single Debian console font holds all of code page 437, so a character
// is taken from the first font that has it (fonts of one design family are
// passed). Fails when a font is not 8x16, a code page 437 character is in
// none of them, or two characters come out alike (some fonts list single-line
// box glyphs for the double-line characters), so a font set that would show
// the programs' screens wrongly never gets into the build.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/video/font_cp437.h"

namespace {

constexpr int kGlyphHeight = 16;

bool ReadGzip(const char* path, std::vector<std::uint8_t>& data) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  std::uint8_t buffer[65536];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
  bool ok = got == 0;
  gzclose(file);
  return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at d[at]; advances at.
char32_t NextUtf8(const std::vector<std::uint8_t>& d, std::size_t& at, std::size_t end) {
  std::uint8_t lead = d[at++];
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t value = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
  for (int i = 0; i < extra && at < end; ++i) value = value << 6 | (d[at++] & 0x3F);
  return value;
}

struct Font {
  std::vector<std::uint8_t> glyphs;      // glyphCount * 16 bytes
  std::map<char32_t, std::size_t> byCodePoint;
};

bool ParsePsf1(const std::vector<std::uint8_t>& d, Font& font) {
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
  int mode = d[2];
  int height = d[3];
  if (height != kGlyphHeight) {
    std::fprintf(stderr, "fontgen: glyphs are %d rows high, need 16\n", height);
    return false;
  }
  std::size_t count = (mode & 1) ? 512 : 256;
  std::size_t glyphEnd = 4 + count * height;
  if (d.size() < glyphEnd || !(mode & 2)) {
    std::fprintf(stderr, "fontgen: PSF1 font without a Unicode table\n");
    return false;
  }
  font.glyphs.assign(d.begin() + 4, d.begin() + glyphEnd);
  std::size_t at = glyphEnd;
  for (std::size_t glyph = 0; glyph < count && at + 1 < d.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < d.size()) {
      char32_t value = d[at] | d[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;  // combining sequences: not single characters
      else if (!inSequence) font.byCodePoint.emplace(value, glyph);
    }
  }
  return true;
}

bool ParsePsf2(const std::vector<std::uint8_t>& d, Font& font) {
  if (d.size() < 32 || Le32(d, 0) != 0x864AB572) return false;
  std::uint32_t headerSize = Le32(d, 8), flags = Le32(d, 12), count = Le32(d, 16);
  std::uint32_t bytesPerGlyph = Le32(d, 20), height = Le32(d, 24), width = Le32(d, 28);
  if (width != 8 || height != kGlyphHeight || bytesPerGlyph != kGlyphHeight) {
    std::fprintf(stderr, "fontgen: glyphs are %ux%u, need 8x16\n", width, height);
    return false;
  }
  std::size_t glyphEnd = headerSize + static_cast<std::size_t>(count) * bytesPerGlyph;
  if (d.size() < glyphEnd || !(flags & 1)) {
    std::fprintf(stderr, "fontgen: PSF2 font without a Unicode table\n");
    return false;
  }
  font.glyphs.assign(d.begin() + headerSize, d.begin() + glyphEnd);
  std::size_t at = glyphEnd;
  for (std::size_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
    bool inSequence = false;
    while (at < d.size()) {
      if (d[at] == 0xFF) { ++at; break; }
      if (d[at] == 0xFE) { ++at; inSequence = true; continue; }
      char32_t value = NextUtf8(d, at, d.size());
      if (!inSequence) font.byCodePoint.emplace(value, glyph);
    }
  }
  return true;
}


// Other code points that fonts use for the same picture.
char32_t Alternative(char32_t wanted) {
  switch (wanted) {
    case 0x25BA: return 0x25B6;  // black right-pointing pointer / triangle
    case 0x25C4: return 0x25C0;  // black left-pointing pointer / triangle
    case 0x00A0: return 0x0020;  // the no-break space is a blank on the PC
    default: return 0;
  }
}

const std::uint8_t* FindGlyph(const std::vector<Font>& fonts, char32_t wanted) {
  for (char32_t candidate : {wanted, Alternative(wanted)}) {
    if (candidate == 0) continue;
    for (const Font& font : fonts) {
      auto found = font.byCodePoint.find(candidate);
      if (found != font.byCodePoint.end()) return &font.glyphs[found->second * kGlyphHeight];
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontgen OUTPUT.h FONT.psf.gz [MORE.psf.gz ...]\n");
    return 2;
  }
  std::vector<Font> fonts;
  std::string sources;
  for (int i = 2; i < argc; ++i) {
    std::vector<std::uint8_t> data;
    if (!ReadGzip(argv[i], data)) {
      std::fprintf(stderr, "fontgen: cannot read %s\n", argv[i]);
      return 1;
    }
    Font font;
    if (!ParsePsf1(data, font) && !ParsePsf2(data, font)) {
      std::fprintf(stderr, "fontgen: %s is not a usable 8x16 PSF font\n", argv[i]);
      return 1;
    }
    fonts.push_back(std::move(font));
    const char* slash = std::strrchr(argv[i], '/');
    sources += std::string(sources.empty() ? "" : ", ") + (slash ? slash + 1 : argv[i]);
  }

  std::vector<std::uint8_t> table(256 * kGlyphHeight, 0);
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    char32_t wanted = font::kCp437ToUnicode[code];
    const std::uint8_t* glyph = FindGlyph(fonts, wanted);
    if (glyph == nullptr) {
      std::fprintf(stderr, "fontgen: no glyph for code %d (U+%04X)\n", code, static_cast<unsigned>(wanted));
      ++missing;
      continue;
    }
    std::memcpy(&table[code * kGlyphHeight], glyph, kGlyphHeight);
  }
  if (missing > 0) return 1;

  // Reading characters back off the screen tells them apart by their
  // pictures, so only the blanks (0, space, no-break space) may look alike.
  int duplicates = 0;
  for (int a = 1; a < 256; ++a) {
    if (a == 32 || a == 255) continue;
    for (int b = a + 1; b < 255; ++b) {
      if (b == 32) continue;
      if (std::memcmp(&table[a * kGlyphHeight], &table[b * kGlyphHeight], kGlyphHeight) == 0) {
        std::fprintf(stderr, "fontgen: codes %d and %d have the same glyph\n", a, b);
        ++duplicates;
      }
    }
  }
  if (duplicates > 0) return 1;

  std::string text = "// Generated by fontgen from " + sources + "; do not edit.\n";
  text += "// Code page 437, 8x16: 16 bytes per code, bit 7 the leftmost pixel.\n#pragma once\n\n";
  text += "static const unsigned char kFontGlyphs[256 * 16] = {\n";
  char item[8];
  for (int code = 0; code < 256; ++code) {
    text += "   ";
    for (int row = 0; row < kGlyphHeight; ++row) {
      std::snprintf(item, sizeof item, " 0x%02X,", table[code * kGlyphHeight + row]);
      text += item;
    }
    text += "\n";
  }
  text += "};\n";

  std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return 1;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  written = std::fclose(out) == 0 && written;
  if (!written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
