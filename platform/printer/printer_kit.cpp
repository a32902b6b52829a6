// The printer kit's state: graphics kernel, current driver, port, palette,
// image size, and the page being built.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/dos/dos_errors.h"
#include "platform/printer/printer_kit.h"
#include "platform/printer/printer_kit_internal.h"
#include "platform/printer/printer_port.h"
#include "platform/video/vga.h"

namespace printkit {
namespace internal {
// Defined in printer_kit_library.cpp.
void ForgetLibrary();
}  // namespace internal

namespace {

using internal::Bitmap;
using internal::Page;
using internal::PlacedImage;

struct KitState {
  bool initialised = false;
  bool displaySelected = false;
  PrinterDriver driver;
  int port = 0;
  // Grey of each display attribute as the printer palette gives it (0..63),
  // and its colour for a colour driver.
  std::array<int, 16> grey{0, 0, 0, 0, 0, 0, 0, 63, 63, 63, 63, 63, 63, 63, 63, 63};
  std::array<internal::Rgb, 16> colour = [] {
    std::array<internal::Rgb, 16> c{};
    for (int i = 7; i < 16; ++i) c[static_cast<std::size_t>(i)] = {63, 63, 63};
    return c;
  }();
  bool lightIsInk = true;  // the two-state option 0
  int imageWidth = 0, imageHeight = 0;
  int nextDown = 0;
  Page page;
};

KitState kit;

bool DriverReady() { return kit.initialised && kit.driver.loaded; }

// The ink of a colour page for a palette colour (0..63 a part): colours as
// they are, greys turned over, so that white marks of a dark screen print
// black and light grey ones dark grey.
internal::Rgb PaperColour(internal::Rgb c) {
  auto full = [](int v) { return static_cast<int>(std::lround(v * 255.0 / 63.0)); };
  if (c.red == c.green && c.green == c.blue) return {full(63 - c.red), full(63 - c.red), full(63 - c.red)};
  return {full(c.red), full(c.green), full(c.blue)};
}

ports::JobType JobTypeOf(Language language) {
  switch (language) {
    case Language::PostScript: return ports::JobType::PostScript;
    case Language::Pdf: return ports::JobType::Pdf;
    case Language::Pcl: return ports::JobType::Pcl;
    case Language::Png: return ports::JobType::Png;
    default: return ports::JobType::EscP;
  }
}

}  // namespace

int InitGraphicsKernel() {
  kit = KitState{};
  kit.initialised = true;
  return kOk;
}

int SelectDisplayType(int type) {
  if (!kit.initialised) return kNotInitialised;
  if (type != kDisplayVga640x480x16) return kBadDisplayType;
  kit.displaySelected = true;
  return kOk;
}

int SelectDriver(const PrinterDriver& driver) {
  if (!kit.initialised) return kNotInitialised;
  if (!driver.loaded) return kNoDriver;
  kit.driver = driver;
  kit.imageWidth = driver.width;
  kit.imageHeight = std::min(driver.height, static_cast<int>(std::lround(driver.width * 29.0 / 40.0)));
  kit.nextDown = 0;
  kit.page = Page{};
  kit.page.driver = driver;
  return kOk;
}

int SelectPort(int port) {
  if (!kit.initialised) return kNotInitialised;
  if (port < ports::kLpt1 || port > ports::kCom2) return kBadPort;
  kit.port = port;
  return kOk;
}

int SetPrinterPalette(int index, int red, int green, int blue) {
  if (!kit.initialised) return kNotInitialised;
  auto inRange = [](int v) { return v >= 0 && v <= 63; };
  if (index < 0 || index > 15 || !inRange(red) || !inRange(green) || !inRange(blue)) return kBadArgument;
  // Luminance weights of the grey a monochrome printer would print.
  kit.grey[index] = static_cast<int>(std::lround(0.299 * red + 0.587 * green + 0.114 * blue));
  kit.colour[static_cast<std::size_t>(index)] = {red, green, blue};
  return kOk;
}

int SetPrintOption(int state) {
  if (!kit.initialised) return kNotInitialised;
  if (state != 0 && state != 1) return kBadArgument;
  kit.lightIsInk = state == 0;
  return kOk;
}

int GetPrintableSize(int& width, int& height) {
  if (!DriverReady()) return kNoDriver;
  width = kit.driver.width;
  height = kit.driver.height;
  return kOk;
}

int SetImageSize(int width, int height) {
  if (!DriverReady()) return kNoDriver;
  if (width < 1 || height < 1 || width > kit.driver.width || height > kit.driver.height) return kBadArgument;
  kit.imageWidth = width;
  kit.imageHeight = height;
  return kOk;
}

int PrintRectangle(int x1, int y1, int x2, int y2, int reserved) {
  if (!DriverReady() || !kit.displaySelected) return kNoDriver;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 < 0 || y1 < 0 || x2 >= vga::kWidth || y2 >= vga::kHeight) return kBadArgument;
  // Images that no longer fit below the previous ones are refused.
  if (kit.nextDown + kit.imageHeight > kit.driver.height) return kBadArgument;

  PlacedImage placed;
  Bitmap& picture = placed.picture;
  picture.width = x2 - x1 + 1;
  picture.height = y2 - y1 + 1;
  picture.ink.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // A colour page numbers its inks by attribute; the others have one ink.
  bool colour = kit.driver.colour != 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      int attribute = vga::GetPixel(x1 + x, y1 + y) & 15;
      bool light = kit.grey[static_cast<std::size_t>(attribute)] >= 32;
      int ink = light != kit.lightIsInk ? 0 : colour ? attribute + 1 : 1;
      picture.ink[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(ink);
    }
  kit.page.inks[1] = {0, 0, 0};
  if (colour)
    for (std::size_t a = 0; a < 16; ++a) kit.page.inks[a + 1] = PaperColour(kit.colour[a]);
  placed.width = kit.imageWidth;
  placed.height = kit.imageHeight;
  placed.down = kit.nextDown;
  kit.nextDown += kit.imageHeight;
  kit.page.images.push_back(std::move(placed));
  return kOk;
}

int SetPageFooter(std::string_view text) {
  if (!DriverReady()) return kNoDriver;
  kit.page.footer = std::string(text.substr(0, 200));
  return kOk;
}

int FinishPage(int reserved) {
  if (!DriverReady()) return kNoDriver;
  if (kit.page.images.empty()) return kNothingToPrint;
  std::string bytes;
  switch (kit.driver.language) {
    case Language::PostScript: bytes = internal::EncodePostScript(kit.page); break;
    case Language::Pdf: bytes = internal::EncodePdf(kit.page); break;
    case Language::Pcl: bytes = internal::EncodePcl(kit.page); break;
    case Language::EscP9:
    case Language::EscP24: bytes = internal::EncodeEscP(kit.page); break;
    case Language::Png: bytes = internal::EncodePng(kit.page); break;
    case Language::None: return kNoDriver;
  }
  kit.page.images.clear();
  kit.page.footer.clear();
  kit.nextDown = 0;
  if (bytes.empty()) return kNothingToPrint;
  // Whatever the port does, the caller hears of it only by the status.
  dos::ErrorTrap trap;
  ports::SetJobType(kit.port, JobTypeOf(kit.driver.language));
  ports::Write(kit.port, bytes);
  ports::EndJob(kit.port);
  return trap.code == 0 ? kOk : kBadPort;
}

void Reset() {
  kit = KitState{};
  internal::ForgetLibrary();
}

namespace internal {

int DeviceRows(const PrinterDriver& driver, int height) {
  return static_cast<int>(std::lround(static_cast<double>(height) * driver.yDpi / driver.xDpi));
}

Bitmap Resample(const Bitmap& picture, int columns, int rows) {
  Bitmap out;
  out.width = columns;
  out.height = rows;
  out.ink.resize(static_cast<std::size_t>(columns) * rows);
  for (int y = 0; y < rows; ++y) {
    int sy = static_cast<int>(static_cast<long long>(y) * picture.height / rows);
    for (int x = 0; x < columns; ++x) {
      int sx = static_cast<int>(static_cast<long long>(x) * picture.width / columns);
      out.ink[static_cast<std::size_t>(y) * columns + x] = static_cast<std::uint8_t>(picture.Ink(sx, sy));
    }
  }
  return out;
}

std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace internal
}  // namespace printkit
