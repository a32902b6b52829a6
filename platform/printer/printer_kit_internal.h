// What the printer kit's parts share: the page being built and the
// encoders that turn it into one printer language each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer/printer_kit.h"

namespace printkit::internal {

// A picture, one byte a pixel, rows top down: 0 is paper, any other value
// ink of that number (1 on a black-and-white page; the display attribute
// plus one on a colour page).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
  int Ink(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
  bool At(int x, int y) const { return Ink(x, y) != 0; }
};

// A colour on paper, each part 0..255.
struct Rgb {
  int red = 0, green = 0, blue = 0;
};

// A picture placed on the page: its size in the driver's horizontal dots
// (square dots; the encoders convert to the vertical resolution), and where
// its top starts below the printable area's top, in the same dots.
struct PlacedImage {
  Bitmap picture;
  int width = 0;
  int height = 0;
  int down = 0;
};

struct Page {
  PrinterDriver driver;
  std::vector<PlacedImage> images;
  // The colour of each ink number; ink 1 is black on a black-and-white page.
  std::array<Rgb, 17> inks{};
  // A line under the pictures, in the screen's code page; PostScript and
  // PDF pages only.
  std::string footer;
};

// The picture resampled to device dots (nearest pixel): `columns` across,
// `rows` down.
Bitmap Resample(const Bitmap& picture, int columns, int rows);
// Rows of device dots for a height given in horizontal dots.
int DeviceRows(const PrinterDriver& driver, int height);
// The page's images drawn onto one canvas of device dots, below and right
// of the printable area's top left.
Bitmap Canvas(const Page& page);

// PackBits run-length coding (TIFF, PCL mode 2, PostScript RunLengthDecode
// without its end-of-data byte).
std::string PackBits(const std::string& bytes);
// ASCII base-85 with its "~>" end, in lines of at most 75 characters.
std::string Ascii85(const std::string& bytes);
// A zlib stream (PDF FlateDecode); empty when zlib fails.
std::string Deflate(const std::string& bytes);
// Text of the screen's code page in ISO Latin-1 (PDF's WinAnsiEncoding
// agrees on these), "?" for a character Latin-1 lacks.
std::string Latin1(const std::string& cp437);

std::string EncodePostScript(const Page& page);
std::string EncodePdf(const Page& page);
std::string EncodePcl(const Page& page);
std::string EncodeEscP(const Page& page);
std::string EncodePng(const Page& page);

// A number as PostScript and PDF write it: at most four decimals, no
// trailing zeros.
std::string Decimal(double value);

}  // namespace printkit::internal
