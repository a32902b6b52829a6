// The PNG picture driver: the page's images as one 1-bit greyscale PNG
// (0 ink, 1 paper), or for a colour driver one 8-bit palette PNG (entry 0
// paper, then the inks), written through libpng into memory.
#include <png.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/printer/printer_kit_internal.h"

namespace printkit::internal {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports its errors by a long jump: nothing in this frame needs
// cleaning up but the two libpng records.
bool WritePng(const Bitmap& canvas, int dpi, const std::vector<png_bytep>& rows, const std::vector<png_color>& palette,
              std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_compression_level(png, 9);
  bool colour = !palette.empty();
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height),
               colour ? 8 : 1, colour ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colour) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_uint_32 perMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const Page& page) {
  Bitmap canvas = Canvas(page);
  if (canvas.width < 1 || canvas.height < 1) return "";
  std::string out;
  if (page.driver.colour) {
    // One byte a pixel: the canvas's ink numbers are the palette's entries.
    std::vector<png_color> palette{{255, 255, 255}};
    for (std::size_t i = 1; i < page.inks.size(); ++i) {
      const Rgb& c = page.inks[i];
      palette.push_back({static_cast<png_byte>(c.red), static_cast<png_byte>(c.green), static_cast<png_byte>(c.blue)});
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.height));
    for (int y = 0; y < canvas.height; ++y)
      rows[static_cast<std::size_t>(y)] = canvas.ink.data() + static_cast<std::size_t>(y) * canvas.width;
    if (!WritePng(canvas, page.driver.xDpi, rows, palette, &out)) return "";
    return out;
  }
  int rowBytes = (canvas.width + 7) / 8;
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(rowBytes) * canvas.height, 0xFF);
  std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.height));
  for (int y = 0; y < canvas.height; ++y) {
    std::uint8_t* row = packed.data() + static_cast<std::size_t>(y) * rowBytes;
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < canvas.width; ++x)
      if (canvas.At(x, y)) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
  }
  if (!WritePng(canvas, page.driver.xDpi, rows, {}, &out)) return "";
  return out;
}

}  // namespace printkit::internal
