// Writes the distribution files that are not programs:
//   make_dist_files text IN OUT              a text file with DOS line ends
//   make_dist_files icon OUT.ICO A.PNG B.PNG  the icon: a 16-colour .ico
//                                            (32x32 and 16x16) and PNGs of
//                                            32x32 and 64x64 pixels
// The icon is drawn by platform/backends/sdl/window_icon.cpp, as the window shows it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backends/sdl/window_icon.h"

namespace {

using Bytes = std::string;

using icon::Draw;
using icon::Image;
using icon::kClear;
using icon::kPalette;

// Low byte first, as icon files and the lengths of stored zlib blocks need it; Put32 builds on
// this order, while PNG numbers go through Put32Big.
void Put16(Bytes& b, unsigned v) { b += char(v & 0xff); b += char((v >> 8) & 0xff); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xffff); Put16(b, v >> 16); }
void Put32Big(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b += char((v >> s) & 0xff);
}

// One 4-bit image of an icon file: header, palette, colours, transparency mask.
Bytes IconImage(const Image& im) {
  int n = im.size;
  // Each row is padded to a multiple of 4 bytes: at n = 16 the colours take 8 bytes and the 2 mask
  // bytes grow to 4; at n = 32 it is 16 and 4.
  int colourRow = (n / 2 + 3) / 4 * 4, maskRow = (n / 8 + 3) / 4 * 4;
  Bytes b;
  Put32(b, 40);
  Put32(b, std::uint32_t(n));
  Put32(b, std::uint32_t(2 * n));  // colours and mask together
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, std::uint32_t((colourRow + maskRow) * n));
  Put32(b, 0); Put32(b, 0); Put32(b, 16); Put32(b, 0);
  // Palette entries are stored blue, green, red and a zero byte, the reverse of the order in
  // kPalette.
  for (const auto& c : kPalette) { b += char(c[2]); b += char(c[1]); b += char(c[0]); b += char(0); }
  for (int y = n - 1; y >= 0; --y) {  // rows from the bottom up
    Bytes row(std::size_t(colourRow), '\0');
    for (int x = 0; x < n; ++x) {
      // A clear pixel gets colour index 0 here; the mask written after the colours is what makes
      // it transparent.
      int c = im.At(x, y) == kClear ? 0 : im.At(x, y);
      // Two pixels share a byte, the left one in the high half: x = 5 goes into the low half of
      // byte 2.
      row[std::size_t(x / 2)] |= char(x % 2 == 0 ? c << 4 : c);
    }
    b += row;
  }
  for (int y = n - 1; y >= 0; --y) {
    Bytes row(std::size_t(maskRow), '\0');
    for (int x = 0; x < n; ++x)
      if (im.At(x, y) == kClear) row[std::size_t(x / 8)] |= char(0x80 >> (x % 8));
    b += row;
  }
  return b;
}

Bytes IconFile(const std::vector<Image>& images) {
  Bytes head, body;
  Put16(head, 0);
  Put16(head, 1);
  Put16(head, unsigned(images.size()));
  // Image data starts after the 6-byte header and a 16-byte entry per image, so with two images
  // the first lies at 38. A 32-pixel image takes 40 + 64 + 640 = 744 bytes, which puts the second
  // at 782.
  std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
  for (const Image& im : images) {
    Bytes data = IconImage(im);
    head += char(im.size);
    head += char(im.size);
    head += char(16);
    head += char(0);
    Put16(head, 1);
    Put16(head, 4);
    Put32(head, std::uint32_t(data.size()));
    Put32(head, offset);
    offset += std::uint32_t(data.size());
    body += data;
  }
  return head + body;
}

std::uint32_t Crc32(const Bytes& data) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char ch : data) {
    crc ^= ch;
    // The subtraction yields all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  // The length counts the data alone, but the checksum also covers the four type letters.
  Put32Big(png, std::uint32_t(data.size()));
  Bytes typed = std::string(type, 4) + data;
  png += typed;
  Put32Big(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes z = "\x78\x01";
  std::size_t pos = 0;
  // The body runs once even for empty input, because the stream needs a block marked as final.
  do {
    // A stored block's length has 16 bits, so longer data is split; the length is followed by its
    // complement.
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z += char(pos + n == raw.size() ? 1 : 0);
    Put16(z, unsigned(n));
    Put16(z, unsigned(~n & 0xffff));
    z += raw.substr(pos, n);
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  // Adler-32 over the uncompressed bytes, reduced at each step so that the sums cannot overflow.
  for (unsigned char ch : raw) { a = (a + ch) % 65521; b = (b + a) % 65521; }
  Put32Big(z, (b << 16) | a);
  return z;
}

Bytes PngFile(const Image& im) {
  Bytes png = "\x89PNG\r\n\x1a\n";
  Bytes header;
  Put32Big(header, std::uint32_t(im.size));
  Put32Big(header, std::uint32_t(im.size));
  header += "\x08\x06";  // 8 bits, RGBA
  header += std::string(3, '\0');
  Chunk(png, "IHDR", header);
  Bytes raw;
  for (int y = 0; y < im.size; ++y) {
    // Every PNG row begins with a filter byte; 0 means the pixels follow unchanged.
    raw += '\0';
    for (int x = 0; x < im.size; ++x) {
      int c = im.At(x, y);
      if (c == kClear) { raw += std::string(4, '\0'); continue; }
      raw += char(kPalette[c][0]); raw += char(kPalette[c][1]); raw += char(kPalette[c][2]);
      raw += char(0xff);
    }
  }
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", "");
  return png;
}

bool WriteOut(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// LF or CR LF line ends in, CR LF out; the last line gets one too.
Bytes DosText(const Bytes& in) {
  Bytes out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Every CR is dropped, even one without an LF, so existing CR LF ends are not doubled. Empty
    // input stays empty.
    if (in[i] == '\r') continue;
    if (in[i] == '\n') out += '\r';
    out += in[i];
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "text" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) { std::cerr << "cannot read " << argv[2] << "\n"; return 1; }
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteOut(argv[3], DosText(text)) ? 0 : 1;
  }
  if (mode == "icon" && argc == 5) {
    // The first failed write skips the remaining files.
    bool ok = WriteOut(argv[2], IconFile({Draw(32), Draw(16)})) && WriteOut(argv[3], PngFile(Draw(32))) &&
              WriteOut(argv[4], PngFile(Draw(64)));
    return ok ? 0 : 1;
  }
  std::cerr << "usage: make_dist_files text IN OUT | icon OUT.ICO OUT32.PNG OUT64.PNG\n";
  return 2;
}
