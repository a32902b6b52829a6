/*
 * Converts text between UTF-8 and one-byte screen codes through the font's Unicode table. FromUtf8
 * decodes the whole input before mapping any character, so malformed input leaves its result
 * empty. TypedByte gives no code below 32, so control glyphs written by ToUtf8 do not convert
 * back.
 */
#include "platform/video/code_page.h"

#include "platform/video/font.h"
#include "platform/video/font_cp437.h"

namespace codepage {

int TypedByte(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c);
  if (c < 0x80) return -1;
  // 255 is the no-break space: typed as a space it would look like one.
  for (int code = 0x80; code <= 0xFE; ++code)
    if (font::kCp437ToUnicode[code] == c) return code;
  return -1;
}

bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A stray continuation byte has length 0; the size test keeps the loop below from reading past
    // a truncated sequence.
    if (length == 0 || i + length > text.size()) return false;
    // The mask strips the length bits: for C3 A9 it is 0x1F, leaving 3, and 3 << 6 | 0x29 gives
    // U+00E9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no text.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += length;
  }
  return true;
}

bool FromUtf8(std::string_view text, std::string& out) {
  out.clear();
  std::u32string characters;
  if (!DecodeUtf8(text, characters)) return false;
  for (char32_t c : characters) {
    int code = TypedByte(c);
    if (code < 0) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += font::Utf8(static_cast<unsigned char>(b));
  return out;
}

}  // namespace codepage
