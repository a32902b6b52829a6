// Text between the host (UTF-8) and the screen font's code page 437: the
// bytes the programs store and draw. Letters such as é, ë, ü, ñ, ç and ß
// have a code there; most of Unicode has none.
#pragma once

#include <string>
#include <string_view>

namespace codepage {

// The code page's byte for a character typed as text: printable ASCII, or a
// code 128..254; -1 when the code page has no such character.
int TypedByte(char32_t c);
// The code points of UTF-8 text, in order; false when it is not UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string& out);
// UTF-8 text in the code page; false when it is not UTF-8 or holds a
// character the code page lacks (`out` then holds the part before it).
bool FromUtf8(std::string_view text, std::string& out);
// Code page bytes as UTF-8 (control codes as the glyphs the font shows).
std::string ToUtf8(std::string_view bytes);

}  // namespace codepage
