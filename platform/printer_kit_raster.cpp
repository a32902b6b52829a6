// Raster printer languages: HP PCL raster graphics (plain or in PackBits
// runs) and Epson ESC/P bit images (9-pin and 24-pin). The picture is
// resampled to the printer's dots.
#include <algorithm>
#include <string>

#include "platform/printer_kit_internal.h"

namespace printkit::internal {
namespace {

// Turns a page into the complete byte string for a PCL or ESC/P printer. The PCL path resamples
// each image separately and places it with a cursor command, so margins cost no data. The ESC/P
// path prints whole bands from the top down, so it first merges the images and their margins into
// one canvas. Both leave out white at the end of a row or band, and both end with a form feed and
// a reset.
constexpr char kEsc = '\x1b';

std::string Esc(const std::string& rest) { return std::string(1, kEsc) + rest; }

}  // namespace

Bitmap Canvas(const Page& page) {
  const PrinterDriver& d = page.driver;
  Bitmap canvas;
  // The size is settled before any pixel is stored, because the row stride used below is the final
  // width. Offset and height are converted to rows separately here, just as in the copying pass,
  // so rounding cannot make the two disagree.
  for (const PlacedImage& image : page.images) {
    canvas.width = std::max(canvas.width, d.left + image.width);
    canvas.height = std::max(canvas.height, d.top + DeviceRows(d, image.down) + DeviceRows(d, image.height));
  }
  canvas.black.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  for (const PlacedImage& image : page.images) {
    Bitmap dots = Resample(image.picture, image.width, DeviceRows(d, image.height));
    int top = d.top + DeviceRows(d, image.down);
    for (int y = 0; y < dots.height; ++y)
      for (int x = 0; x < dots.width; ++x)
        canvas.black[static_cast<std::size_t>(top + y) * canvas.width + d.left + x] = dots.At(x, y);
  }
  return canvas;
}

std::string EncodePcl(const Page& page) {
  const PrinterDriver& d = page.driver;
  std::string out = Esc("E");             // reset
  out += Esc("&l0O");                      // portrait
  out += Esc("*t" + std::to_string(d.xDpi) + "R");
  bool packed = d.compression == 2;
  out += Esc(packed ? "*b2M" : "*b0M");     // rows in PackBits runs, or as they are
  int unitsPerDot = std::max(1, 300 / d.xDpi);
  for (const PlacedImage& image : page.images) {
    Bitmap dots = Resample(image.picture, image.width, DeviceRows(d, image.height));
    // Cursor positions count in units of 1/300 inch: at 150 dpi a dot is 2 units, so a left margin
    // of 10 dots becomes 20.
    int x = d.left * unitsPerDot;
    int y = (d.top + image.down) * unitsPerDot;
    out += Esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y");
    out += Esc("*r" + std::to_string(dots.width) + "S");
    out += Esc("*r1A");                    // start at the cursor's column
    int rowBytes = (dots.width + 7) / 8;
    std::string row;
    for (int r = 0; r < dots.height; ++r) {
      row.assign(static_cast<std::size_t>(rowBytes), '\0');
      for (int c = 0; c < dots.width; ++c)
        if (dots.At(c, r)) row[c / 8] = static_cast<char>(row[c / 8] | (0x80 >> (c % 8)));
      // Trailing white bytes need not be sent: a short row is white after it.
      std::size_t length = row.find_last_not_of('\0');
      // An all-white row gets length 0 but still sends its command, which moves the printer down
      // one row.
      length = length == std::string::npos ? 0 : length + 1;
      std::string data = packed ? PackBits(row.substr(0, length)) : row.substr(0, length);
      // The count is that of the bytes sent, taken after packing.
      out += Esc("*b" + std::to_string(data.size()) + "W");
      out += data;
    }
    out += Esc("*rB");
  }
  out += '\f';
  out += Esc("E");
  return out;
}

std::string EncodeEscP(const Page& page) {
  const PrinterDriver& d = page.driver;
  bool wide = d.language == Language::EscP24;
  int band = wide ? 24 : 8;
  Bitmap canvas = Canvas(page);
  std::string out = Esc("@");  // initialise
  // One band per line: 8/72 inch on a 9-pin printer, 24/180 inch on a 24-pin.
  out += wide ? Esc(std::string("3") + char(24)) : Esc(std::string("A") + char(8));
  int bytesPerColumn = band / 8;
  for (int top = 0; top < canvas.height; top += band) {
    std::string columns(static_cast<std::size_t>(canvas.width) * bytesPerColumn, '\0');
    for (int x = 0; x < canvas.width; ++x)
      for (int pin = 0; pin < band; ++pin) {
        int y = top + pin;
        // The last band may reach below the canvas; those pins stay blank.
        if (y < canvas.height && canvas.At(x, y)) {
          // With 24 pins, column 2 and pin 9 give byte 2 * 3 + 1 = 7 and bit 0x40.
          std::size_t at = static_cast<std::size_t>(x) * bytesPerColumn + pin / 8;
          columns[at] = static_cast<char>(columns[at] | (0x80 >> (pin % 8)));
        }
      }
    std::size_t last = columns.find_last_not_of('\0');
    if (last != std::string::npos) {
      // Rounds up to whole columns: last = 7 with 3 bytes a column gives 3 columns, 9 bytes.
      int count = static_cast<int>(last / bytesPerColumn + 1);
      out += Esc("*");
      out += static_cast<char>(d.mode);
      // Low byte first: 300 columns go out as 0x2C, 0x01.
      out += static_cast<char>(count & 0xFF);
      out += static_cast<char>(count >> 8);
      out.append(columns, 0, static_cast<std::size_t>(count) * bytesPerColumn);
    }
    // Sent for blank bands too, to keep the vertical position.
    out += "\r\n";
  }
  out += '\f';
  out += Esc("@");
  return out;
}

}  // namespace printkit::internal
