// Key codes as a PC keyboard gives them: a key that is not a character
// arrives as two bytes, a zero and the key's scan code.
#pragma once

#include <array>
#include <string>

namespace keys {

// Scan codes of the extended keys the programs know (F2..F9 follow F1 in
// order). kClose is no key's code: the window's close button, handed to a
// screen that holds the close.
enum Scan : int {
  kF1 = 0x3B, kF10 = 0x44, kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
  kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53, kClose = 0xFF
};

// Scan codes of the letter keys A..Z (Alt + letter gives the letter's code).
constexpr std::array<unsigned char, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The two-byte key string of an extended key.
inline std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The scan code of an upper-case letter, 0 for anything else.
constexpr int LetterScanCode(char upperLetter) {
  if (upperLetter < 'A' || upperLetter > 'Z') return 0;
  return kLetterScanCodes[upperLetter - 'A'];
}

// Alt + an upper-case letter.
inline std::string AltLetter(char upperLetter) { return Extended(LetterScanCode(upperLetter)); }

}  // namespace keys
