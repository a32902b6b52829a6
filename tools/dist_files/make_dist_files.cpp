// Writes the distribution files that are not programs:
//   make_dist_files text IN OUT              a text file with DOS line ends
//   make_dist_files icon OUT.ICO A.PNG B.PNG  the icon: a 16-colour .ico
//                                            (32x32 and 16x16) and PNGs of
//                                            32x32 and 64x64 pixels
// The icon is drawn here from a few shapes: a sheet of graph paper with a
// falling weight line above a dashed goal line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// The 16 colours of the classic icon palette, red, green, blue.
const std::uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
enum Colour { kBlack = 0, kTeal = 6, kSilver = 7, kGrey = 8, kRed = 9, kGreen = 2, kBlue = 12, kWhite = 15 };
constexpr int kClear = -1;

struct Image {
  int size;
  std::vector<int> pixels;  // colour index or kClear
  explicit Image(int n) : size(n), pixels(std::size_t(n) * n, kClear) {}
  void Set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < size && y < size) pixels[std::size_t(y) * size + x] = c;
  }
  int At(int x, int y) const { return pixels[std::size_t(y) * size + x]; }
};

// Shapes are laid out on a 32-unit grid and scaled to the image.
void Fill(Image& im, int x1, int y1, int x2, int y2, int c) {
  int s = im.size;
  for (int y = y1 * s / 32; y < (y2 + 1) * s / 32; ++y)
    for (int x = x1 * s / 32; x < (x2 + 1) * s / 32; ++x) im.Set(x, y, c);
}

void Line(Image& im, int x1, int y1, int x2, int y2, int c) {
  int s = im.size, t = s >= 64 ? 2 : 1;
  int ax = x1 * s / 32, ay = y1 * s / 32, bx = x2 * s / 32, by = y2 * s / 32;
  int dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
  int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1, err = dx - dy;
  for (;;) {
    for (int i = 0; i < t; ++i)
      for (int j = 0; j < t; ++j) im.Set(ax + i, ay + j, c);
    if (ax == bx && ay == by) break;
    int e2 = 2 * err;
    if (e2 > -dy) { err -= dy; ax += sx; }
    if (e2 < dx) { err += dx; ay += sy; }
  }
}

Image Draw(int size) {
  Image im(size);
  Fill(im, 3, 3, 30, 30, kBlack);   // shadow
  Fill(im, 1, 1, 28, 28, kGrey);    // border
  Fill(im, 2, 2, 27, 27, kWhite);   // the sheet
  Fill(im, 2, 2, 27, 6, kTeal);     // title band, as on the program's screens
  Fill(im, 4, 4, 9, 4, kWhite);
  for (int x = 8; x <= 24; x += 4) Fill(im, x, 8, x, 23, kSilver);  // grid
  for (int y = 11; y <= 23; y += 4) Fill(im, 6, y, 25, y, kSilver);
  Fill(im, 5, 8, 5, 24, kBlack);    // axes
  Fill(im, 5, 24, 26, 24, kBlack);
  for (int x = 6; x <= 25; x += 3) Fill(im, x, 21, x + 1, 21, kGreen);  // goal
  const int points[][2] = {{7, 10}, {11, 12}, {15, 11}, {19, 15}, {23, 17}, {25, 18}};
  for (int i = 0; i + 1 < 6; ++i)
    Line(im, points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], kRed);
  for (const auto& p : points) Fill(im, p[0] - 1, p[1] - 1, p[0], p[1], kBlue);
  return im;
}

void Put16(Bytes& b, unsigned v) { b += char(v & 0xff); b += char((v >> 8) & 0xff); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xffff); Put16(b, v >> 16); }
void Put32Big(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b += char((v >> s) & 0xff);
}

// One 4-bit image of an icon file: header, palette, colours, transparency mask.
Bytes IconImage(const Image& im) {
  int n = im.size;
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
  for (const auto& c : kPalette) { b += char(c[2]); b += char(c[1]); b += char(c[0]); b += char(0); }
  for (int y = n - 1; y >= 0; --y) {  // rows from the bottom up
    Bytes row(std::size_t(colourRow), '\0');
    for (int x = 0; x < n; ++x) {
      int c = im.At(x, y) == kClear ? 0 : im.At(x, y);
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
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32Big(png, std::uint32_t(data.size()));
  Bytes typed = std::string(type, 4) + data;
  png += typed;
  Put32Big(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes z = "\x78\x01";
  std::size_t pos = 0;
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z += char(pos + n == raw.size() ? 1 : 0);
    Put16(z, unsigned(n));
    Put16(z, unsigned(~n & 0xffff));
    z += raw.substr(pos, n);
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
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
    Bytes text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteOut(argv[3], DosText(text)) ? 0 : 1;
  }
  if (mode == "icon" && argc == 5) {
    bool ok = WriteOut(argv[2], IconFile({Draw(32), Draw(16)})) && WriteOut(argv[3], PngFile(Draw(32))) &&
              WriteOut(argv[4], PngFile(Draw(64)));
    return ok ? 0 : 1;
  }
  std::cerr << "usage: make_dist_files text IN OUT | icon OUT.ICO OUT32.PNG OUT64.PNG\n";
  return 2;
}
