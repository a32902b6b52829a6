// Key codes as a PC keyboard gives them: a key that is not a character
// arrives as two bytes, a zero and the key's scan code.
#pragma once

#include <array>
#include <string>

namespace keys {

// Scan codes of the extended keys the programs know.
constexpr int kF1 = 0x3B;  // F2..F10 follow in order
constexpr int kF10 = 0x44;
constexpr int kHome = 0x47;
constexpr int kUp = 0x48;
constexpr int kPgUp = 0x49;
constexpr int kLeft = 0x4B;
constexpr int kRight = 0x4D;
constexpr int kEnd = 0x4F;
constexpr int kDown = 0x50;
constexpr int kPgDn = 0x51;
constexpr int kIns = 0x52;
constexpr int kDel = 0x53;
// No key has this code: the window's close button, handed to a screen that
// holds the close.
constexpr int kClose = 0xFF;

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
