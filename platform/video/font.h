// The 8x16 code page 437 font behind bios::Glyph: reading a character back
// from its picture, and the Unicode character each code shows.
#pragma once

#include <string>

namespace font {

constexpr int kGlyphHeight = 16;

// The code whose glyph has exactly these 16 rows (bit 7 leftmost), or -1.
// A blank picture is the space. Where a glyph and the inverse of another
// would both fit, the caller decides; this looks up one picture only.
int CodeOfRows(const unsigned char* rows);
// The same with the rows in `ignoredRows` (bit y for row y) left out of the
// comparison; those rows of `rows` must be 0.
int CodeOfRows(const unsigned char* rows, unsigned ignoredRows);

// The code page 437 character as UTF-8 (code 0 as a blank).
std::string Utf8(unsigned char code);

}  // namespace font
