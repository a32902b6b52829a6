// Writes the screen as a PNG picture and as the text read off its cells.
#include "platform/video/snapshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <cstdio>
#include <vector>

#include "platform/video/bios_text.h"
#include "platform/video/font.h"
#include "platform/video/vga.h"

namespace {

// The screen shows at most 16 colours at once (one per attribute), so the
// picture is written as 4-bit palette indices: a third of the bytes of full
// colour to compress, and the fastest zlib level, which loses nothing here.
constexpr int kMaxPaletteColours = 16;

struct IndexedFrame {
  std::vector<std::uint32_t> colours;  // in order of first appearance
  std::vector<png_byte> packed;        // two pixels a byte, the left one high
};

// False when the frame holds more colours than a 4-bit palette has.
bool IndexFrame(const std::uint32_t* frame, int height, IndexedFrame& out) {
  const std::size_t count = static_cast<std::size_t>(vga::kWidth) * height;
  out.colours.clear();
  out.packed.assign(count / 2, 0);
  std::uint32_t lastColour = 0;
  int lastIndex = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (lastIndex < 0 || frame[i] != lastColour) {
      lastColour = frame[i];
      lastIndex = 0;
      while (lastIndex < static_cast<int>(out.colours.size()) && out.colours[lastIndex] != lastColour) ++lastIndex;
      if (lastIndex == static_cast<int>(out.colours.size())) {
        if (lastIndex == kMaxPaletteColours) return false;
        out.colours.push_back(lastColour);
      }
    }
    out.packed[i / 2] |= static_cast<png_byte>(i % 2 == 0 ? lastIndex << 4 : lastIndex);
  }
  return true;
}

std::vector<png_byte> RgbBytes(const std::uint32_t* frame, int height) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(vga::kWidth) * height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(vga::kWidth) * height; ++i) {
    rgb[3 * i] = static_cast<png_byte>(frame[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(frame[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(frame[i]);
  }
  return rgb;
}

// The picture's header and rows: a palette of `colours` with 4-bit rows when
// there is one, else 8-bit RGB rows.
struct PngLayout {
  int height = 0;
  const std::vector<std::uint32_t>* colours = nullptr;
  png_byte* bytes = nullptr;
};

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

// libpng reports errors by longjmp, so nothing here needs cleaning up.
bool EncodePng(png_structp png, png_infop info, std::string& out, const PngLayout& layout, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, &out, Append, Flush);
  png_set_compression_level(png, 1);
  if (layout.colours != nullptr) {
    png_set_IHDR(png, info, vga::kWidth, layout.height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kMaxPaletteColours];
    for (std::size_t i = 0; i < layout.colours->size(); ++i)
      palette[i] = {static_cast<png_byte>((*layout.colours)[i] >> 16), static_cast<png_byte>((*layout.colours)[i] >> 8),
                    static_cast<png_byte>((*layout.colours)[i])};
    png_set_PLTE(png, info, palette, static_cast<int>(layout.colours->size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  } else {
    png_set_IHDR(png, info, vga::kWidth, layout.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& frame, int height) {
  const std::string bytes = FramePng(frame.data(), height);
  if (bytes.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

// A hot letter's underline runs along row 14 of its cell (counted from 0)
// and into the cells beside it: such a cell is read again without that row.
constexpr unsigned kUnderlineRows = 1u << 14;

int ReadCell(int row, int column) {
  int code = bios::ReadCharacter(row, column);
  if (code < 0 && vga::CurrentMode() == vga::Mode::Graphics640)
    code = bios::ReadCharacterIgnoring(row, column, kUnderlineRows);
  return code;
}

std::string ScreenText() {
  int rows = vga::CurrentMode() == vga::Mode::Graphics640 ? vga::kGraphicsRows : vga::kTextModeRows;
  std::string text;
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    std::size_t kept = 0;  // length without trailing blanks
    for (int column = 1; column <= vga::kTextColumns; ++column) {
      int code = ReadCell(row, column);
      bool blank = code < 0 || code == 0 || code == ' ' || code == 255;
      line += blank ? std::string(" ") : font::Utf8(static_cast<unsigned char>(code));
      if (!blank) kept = line.size();
    }
    line.resize(kept);
    text += line;
    text += '\n';
  }
  return text;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

std::string FramePng(const std::uint32_t* frame, int height) {
  IndexedFrame indexed;
  std::vector<png_byte> rgb;
  PngLayout layout{height};
  std::size_t rowBytes = vga::kWidth / 2;
  if (IndexFrame(frame, height, indexed)) {
    layout.colours = &indexed.colours;
    layout.bytes = indexed.packed.data();
  } else {
    rgb = RgbBytes(frame, height);
    layout.bytes = rgb.data();
    rowBytes = static_cast<std::size_t>(vga::kWidth) * 3;
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = layout.bytes + static_cast<std::size_t>(y) * rowBytes;
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr && EncodePng(png, info, out, layout, rows.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return ok ? out : "";
}

bool WriteSnapshot(const std::string& pathWithoutExtension) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(vga::kWidth) * vga::kHeight);
  int height = vga::RenderFrame(frame, true);
  if (height == 0) return false;
  return WritePng(pathWithoutExtension + ".png", frame, height) &&
         WriteText(pathWithoutExtension + ".txt", ScreenText());
}
