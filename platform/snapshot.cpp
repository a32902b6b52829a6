// Writes the screen as a PNG picture and as the text read off its cells.
#include "platform/snapshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/bios_text.h"
#include "platform/font.h"
#include "platform/vga.h"

namespace {

// libpng reports errors by longjmp, so nothing here needs cleaning up.
bool EncodePng(png_structp png, png_infop info, std::FILE* file, int height, png_bytepp rows) {
  // setjmp returns 0 on the direct call; an error in a png_ call below jumps back here with a
  // nonzero value and ends in false. A jump skips destructors, so no object that owns memory may
  // be created after this line.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, vga::kWidth, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// Each frame entry is one pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
// 0x00AA5500 becomes the bytes AA 55 00. The frame must hold at least kWidth * height entries.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& frame, int height) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(vga::kWidth) * height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(vga::kWidth) * height; ++i) {
    rgb[3 * i] = static_cast<png_byte>(frame[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(frame[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(frame[i]);
  }
  std::vector<png_bytep> rows(height);
  // The row pointers point into rgb, which must stay alive and unresized until the picture is
  // encoded.
  for (int y = 0; y < height; ++y) rows[y] = &rgb[static_cast<std::size_t>(y) * vga::kWidth * 3];

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr && EncodePng(png, info, file, height, rows.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose writes out what is still buffered, so its failure counts too; it stands first in the
  // expression so that the file is closed even after a failed encoding.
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
      // The length is in bytes, not columns, because a character can take several bytes in UTF-8.
      // A row of blanks keeps 0 and becomes an empty line.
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

bool WriteSnapshot(const std::string& pathWithoutExtension) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(vga::kWidth) * vga::kHeight);
  int height = vga::RenderFrame(frame, true);
  // With a height of 0 there is nothing to encode, and neither file is created.
  if (height == 0) return false;
  return WritePng(pathWithoutExtension + ".png", frame, height) &&
         WriteText(pathWithoutExtension + ".txt", ScreenText());
}
