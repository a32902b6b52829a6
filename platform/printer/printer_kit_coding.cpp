// Byte codings the printer languages share: PackBits runs, ASCII base-85
// text, zlib streams and the footer's Latin-1 text.
#include <zlib.h>

#include <string>

#include "platform/video/font_cp437.h"
#include "platform/printer/printer_kit_internal.h"

namespace printkit::internal {

// Recodes whole byte strings for the page encoders; no function keeps state, so they can be called
// in any order. PackBits puts a count byte before each piece: 257 minus the length before one byte
// to repeat, or the length minus one before bytes to copy.
std::string PackBits(const std::string& bytes) {
  std::string out;
  std::size_t n = bytes.size(), i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && bytes[i + run] == bytes[i]) ++run;
    if (run >= 2) {
      // Runs end at 128 bytes, so this stays within 129 to 255: three equal bytes give 254.
      out += static_cast<char>(257 - run);
      out += bytes[i];
      i += run;
      continue;
    }
    // Literal bytes up to the next run of three (a run of two inside costs
    // as much as the literal bytes it replaces).
    std::size_t start = i;
    while (i < n && i - start < 128) {
      // Cannot stop at the first byte, which differs from its neighbour, so a literal piece is
      // never empty.
      if (i + 2 < n && bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2]) break;
      ++i;
    }
    out += static_cast<char>(i - start - 1);
    out.append(bytes, start, i - start);
  }
  return out;
}

std::string Ascii85(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 5 / 4 + bytes.size() / 60 + 8);
  std::size_t column = 0;
  auto put = [&](char c) {
    out += c;
    if (++column == 75) {
      out += '\n';
      column = 0;
    }
  };
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::size_t count = bytes.size() - i < 4 ? bytes.size() - i : 4;
    unsigned long value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = value << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    if (count == 4 && value == 0) {
      put('z');
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    // A short last group, padded with zeros, sends one digit more than it has bytes: the single
    // byte 1 gives "!<".
    for (std::size_t k = 0; k < count + 1; ++k) put(digits[k]);
  }
  out += "~>";
  return out;
}

std::string Deflate(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  // A zlib stream has a header even for empty input, so "" can only mean failure; EncodePdf then
  // writes its content uncompressed.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return "";
  out.resize(size);
  return out;
}

std::string Latin1(const std::string& cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    char32_t u = font::kCp437ToUnicode[c];
    bool printable = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
    out += printable ? static_cast<char>(u) : '?';
  }
  return out;
}

}  // namespace printkit::internal
