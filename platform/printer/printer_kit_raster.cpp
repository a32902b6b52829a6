// Raster printer languages: HP PCL raster graphics (plain or in PackBits
// runs) and Epson ESC/P bit images (9-pin and 24-pin). The picture is
// resampled to the printer's dots.
#include <algorithm>
#include <string>

#include "platform/printer/printer_kit_internal.h"

namespace printkit::internal {
namespace {

constexpr char kEsc = '\x1b';

std::string Esc(const std::string& rest) { return std::string(1, kEsc) + rest; }

}  // namespace

Bitmap Canvas(const Page& page) {
  const PrinterDriver& d = page.driver;
  Bitmap canvas;
  for (const PlacedImage& image : page.images) {
    canvas.width = std::max(canvas.width, d.left + image.width);
    canvas.height = std::max(canvas.height, d.top + DeviceRows(d, image.down) + DeviceRows(d, image.height));
  }
  canvas.ink.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  for (const PlacedImage& image : page.images) {
    Bitmap dots = Resample(image.picture, image.width, DeviceRows(d, image.height));
    int top = d.top + DeviceRows(d, image.down);
    for (int y = 0; y < dots.height; ++y)
      for (int x = 0; x < dots.width; ++x)
        canvas.ink[static_cast<std::size_t>(top + y) * canvas.width + d.left + x] =
            static_cast<std::uint8_t>(dots.Ink(x, y));
  }
  return canvas;
}

// PCL delta row coding (mode 3): the bytes where the row differs from the
// row before (the seed), in groups of up to 8, each after its offset.
std::string DeltaRow(const std::string& row, const std::string& seed) {
  std::string out;
  std::size_t at = 0, done = 0;
  while (at < row.size()) {
    if (row[at] == seed[at]) {
      ++at;
      continue;
    }
    std::size_t count = 1;
    while (count < 8 && at + count < row.size() && row[at + count] != seed[at + count]) ++count;
    std::size_t offset = at - done;
    out += static_cast<char>((count - 1) << 5 | (offset < 31 ? offset : 31));
    if (offset >= 31) {
      for (offset -= 31; offset >= 255; offset -= 255) out += '\xff';
      out += static_cast<char>(offset);
    }
    out.append(row, at, count);
    at += count;
    done = at;
  }
  return out;
}

std::string EncodePcl(const Page& page) {
  const PrinterDriver& d = page.driver;
  std::string out = Esc("E");             // reset
  out += Esc("&l0O");                      // portrait
  out += Esc("*t" + std::to_string(d.xDpi) + "R");
  // Mode 0 sends rows as they are; mode 2 in PackBits runs; a driver of
  // compression 3 sends each row in mode 2 or 3, whichever is shorter.
  int mode = d.compression == 0 ? 0 : 2;
  out += Esc("*b" + std::to_string(mode) + "M");
  int unitsPerDot = std::max(1, 300 / d.xDpi);
  for (const PlacedImage& image : page.images) {
    Bitmap dots = Resample(image.picture, image.width, DeviceRows(d, image.height));
    int x = d.left * unitsPerDot;
    int y = (d.top + image.down) * unitsPerDot;
    out += Esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y");
    out += Esc("*r" + std::to_string(dots.width) + "S");
    out += Esc("*r1A");                    // start at the cursor's column
    std::size_t rowBytes = static_cast<std::size_t>(dots.width + 7) / 8;
    std::string row, seed(rowBytes, '\0');  // a raster starts from a white seed row
    for (int r = 0; r < dots.height; ++r) {
      row.assign(rowBytes, '\0');
      for (int c = 0; c < dots.width; ++c)
        if (dots.At(c, r)) row[c / 8] = static_cast<char>(row[c / 8] | (0x80 >> (c % 8)));
      // Trailing white bytes need not be sent: a short row is white after it.
      std::size_t length = row.find_last_not_of('\0');
      length = length == std::string::npos ? 0 : length + 1;
      std::string data = mode == 0 ? row.substr(0, length) : PackBits(row.substr(0, length));
      int rowMode = mode == 0 ? 0 : 2;
      if (d.compression == 3) {
        std::string delta = DeltaRow(row, seed);
        // A change of mode costs its command.
        std::size_t switchCost = 5;
        if (delta.size() + (mode == 3 ? 0 : switchCost) < data.size() + (mode == 2 ? 0 : switchCost)) {
          data = std::move(delta);
          rowMode = 3;
        }
      }
      if (rowMode != mode) {
        mode = rowMode;
        out += Esc("*b" + std::to_string(mode) + "M");
      }
      out += Esc("*b" + std::to_string(data.size()) + "W");
      out += data;
      seed = row;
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
        if (y < canvas.height && canvas.At(x, y)) {
          std::size_t at = static_cast<std::size_t>(x) * bytesPerColumn + pin / 8;
          columns[at] = static_cast<char>(columns[at] | (0x80 >> (pin % 8)));
        }
      }
    std::size_t last = columns.find_last_not_of('\0');
    if (last != std::string::npos) {
      int count = static_cast<int>(last / bytesPerColumn + 1);
      out += Esc("*");
      out += static_cast<char>(d.mode);
      out += static_cast<char>(count & 0xFF);
      out += static_cast<char>(count >> 8);
      out.append(columns, 0, static_cast<std::size_t>(count) * bytesPerColumn);
    }
    out += "\r\n";
  }
  out += '\f';
  out += Esc("@");
  return out;
}

}  // namespace printkit::internal
