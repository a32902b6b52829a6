// The video BIOS text services and the language's LOCATE, COLOR, PRINT and
// CLS, on the graphics planes, the text cells or the host terminal.
#include "platform/video/bios_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/video/font.h"
#include "platform/video/vga.h"
#include "platform/video/vga_internal.h"

namespace bios {

using vga::internal::adapter;
using vga::internal::TextRows;
using vga::internal::Touch;

namespace {

constexpr int kCellHeight = 16;

int TextAttribute() {
  return (adapter.foreground & 16 ? 0x80 : 0) | (adapter.background & 7) << 4 | (adapter.foreground & 15);
}

vga::TextCell& Cell(int row, int column) { return adapter.text[(row - 1) * vga::kTextColumns + column - 1]; }

void WriteToTerminal(unsigned char code) {
  if (code < 0x80) {
    std::fputc(code, stdout);
  } else {
    std::string text = font::Utf8(code);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

// Byte offset of the first scan line of a text cell in a plane.
int CellOffset(int row, int column) { return (row - 1) * kCellHeight * vga::kBytesPerLine + column - 1; }

// The glyph in `colour` on attribute 0, or XOR-ed onto the cell.
void DrawGlyph(int row, int column, unsigned char code, int colour, bool exclusiveOr) {
  const unsigned char* glyph = Glyph(code);
  int offset = CellOffset(row, column);
  for (int p = 0; p < 4; ++p) {
    bool on = colour & (1 << p);
    std::uint8_t* plane = adapter.planes[p].data() + offset;
    for (int y = 0; y < kCellHeight; ++y) {
      std::uint8_t& byte = plane[y * vga::kBytesPerLine];
      if (exclusiveOr) {
        if (on) byte ^= glyph[y];
      } else {
        byte = on ? glyph[y] : 0;
      }
    }
  }
  Touch();
}

void ScrollScreenUp() {
  if (adapter.mode == vga::Mode::Graphics640) {
    constexpr int kRowBytes = kCellHeight * vga::kBytesPerLine;
    constexpr int kVisible = vga::kHeight * vga::kBytesPerLine;
    for (auto& plane : adapter.planes) {
      std::memmove(plane.data(), plane.data() + kRowBytes, kVisible - kRowBytes);
      std::memset(plane.data() + kVisible - kRowBytes, 0, kRowBytes);
    }
    Touch();
  } else {
    ScrollUp(1, 1, vga::kTextModeRows, vga::kTextColumns, 1, TextAttribute() & 0x7F);
  }
}

// Moves the cursor to the start of the next row, scrolling at the bottom.
void NextRow() {
  adapter.cursorColumn = 1;
  if (adapter.cursorRow < TextRows()) {
    ++adapter.cursorRow;
  } else {
    ScrollScreenUp();
  }
}

// Window limits clipped to the text grid; false when nothing is left.
bool ClipWindow(int& top, int& left, int& bottom, int& right) {
  if (adapter.mode != vga::Mode::Text80x25) return false;
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, vga::kTextModeRows);
  right = std::min(right, vga::kTextColumns);
  return top <= bottom && left <= right;
}

void BlankRow(int row, int left, int right, int attribute) {
  for (int column = left; column <= right; ++column)
    Cell(row, column) = vga::TextCell{' ', static_cast<std::uint8_t>(attribute)};
}

}  // namespace

bool SetCursor(int row, int column) {
  if (row < 1 || row > TextRows() || column < 1 || column > vga::kTextColumns) return false;
  adapter.cursorRow = row;
  adapter.cursorColumn = column;
  if (adapter.mode == vga::Mode::Text80x25) Touch();
  return true;
}

int CursorRow() { return adapter.cursorRow; }
int CursorColumn() { return adapter.cursorColumn; }

void ShowCursor(bool visible) {
  if (adapter.cursorVisible == visible) return;
  adapter.cursorVisible = visible;
  if (adapter.mode == vga::Mode::Text80x25) Touch();
}

void WriteCharacter(unsigned char code, int colour) {
  int row = adapter.cursorRow, column = std::min(adapter.cursorColumn, vga::kTextColumns);
  switch (adapter.mode) {
    case vga::Mode::HostTerminal:
      WriteToTerminal(code);
      std::fflush(stdout);
      break;
    case vga::Mode::Text80x25:
      Cell(row, column) = vga::TextCell{code, static_cast<std::uint8_t>(colour)};
      Touch();
      break;
    case vga::Mode::Graphics640:
      DrawGlyph(row, column, code, colour & 15, (colour & 0x80) != 0);
      break;
  }
}

namespace {

// The character a graphics cell shows, read from its pixels with the rows in
// `ignoredRows` (bit y for row y) left out.
int ReadGraphicsCell(int row, int column, unsigned ignoredRows) {
  // The cell's attributes, pixel by pixel; at most two may occur.
  int offset = CellOffset(row, column);
  int colours[2] = {-1, -1};
  unsigned char firstColour[kCellHeight];  // pixels of colours[0]
  unsigned char secondColour[kCellHeight];
  int firstCount = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    firstColour[y] = secondColour[y] = 0;
    if (ignoredRows >> y & 1) continue;
    int at = offset + y * vga::kBytesPerLine;
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      int shift = 7 - x, attribute = 0;
      for (int p = 0; p < 4; ++p) attribute |= (adapter.planes[p][at] >> shift & 1) << p;
      if (colours[0] < 0) colours[0] = attribute;
      if (attribute == colours[0]) {
        bits |= static_cast<std::uint8_t>(1 << shift);
      } else if (colours[1] < 0 || attribute == colours[1]) {
        colours[1] = attribute;
      } else {
        return -1;
      }
    }
    firstColour[y] = bits;
    secondColour[y] = static_cast<unsigned char>(~bits);
    firstCount += __builtin_popcount(bits);
  }
  if (colours[1] < 0) return ' ';

  int asFirst = font::CodeOfRows(firstColour, ignoredRows);    // colours[0] is the foreground
  int asSecond = font::CodeOfRows(secondColour, ignoredRows);  // colours[1] is the foreground
  if (asFirst < 0 || asSecond < 0) return std::max(asFirst, asSecond);
  // Both readings fit (a glyph and its inverse, such as the half blocks):
  // prefer a plain ASCII character, then the one with fewer lit pixels.
  auto Printable = [](int code) { return code > 32 && code < 127; };
  if (Printable(asFirst) != Printable(asSecond)) return Printable(asFirst) ? asFirst : asSecond;
  return firstCount <= kCellHeight * 8 / 2 ? asFirst : asSecond;
}

}  // namespace

int ReadCharacter(int row, int column) { return ReadCharacterIgnoring(row, column, 0); }

int ReadCharacterIgnoring(int row, int column, unsigned ignoredRows) {
  if (adapter.mode == vga::Mode::HostTerminal) return -1;
  if (row < 1 || row > TextRows() || column < 1 || column > vga::kTextColumns) return -1;
  if (adapter.mode == vga::Mode::Text80x25) return Cell(row, column).code;
  return ReadGraphicsCell(row, column, ignoredRows);
}

void ScrollUp(int top, int left, int bottom, int right, int lines, int attribute) {
  if (lines < 0 || !ClipWindow(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;  // 0 blanks the whole window
  for (int row = top; row <= bottom - lines; ++row)
    for (int column = left; column <= right; ++column) Cell(row, column) = Cell(row + lines, column);
  for (int row = bottom - lines + 1; row <= bottom; ++row) BlankRow(row, left, right, attribute);
  Touch();
}

void ScrollDown(int top, int left, int bottom, int right, int lines, int attribute) {
  if (lines < 0 || !ClipWindow(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  for (int row = bottom; row >= top + lines; --row)
    for (int column = left; column <= right; ++column) Cell(row, column) = Cell(row - lines, column);
  for (int row = top; row < top + lines; ++row) BlankRow(row, left, right, attribute);
  Touch();
}

void SetColour(int foreground, int background) {
  adapter.foreground = foreground & 31;
  if (background >= 0) adapter.background = background & 15;
}

int ForegroundColour() { return adapter.foreground; }

void Print(std::string_view text) {
  if (adapter.mode == vga::Mode::HostTerminal) {
    for (char c : text) WriteToTerminal(static_cast<unsigned char>(c));
    std::fflush(stdout);
    return;
  }
  for (char c : text) {
    // The wrap waits for the next character, so text ending in column 80 of
    // the last row does not scroll the screen.
    if (adapter.cursorColumn > vga::kTextColumns) NextRow();
    unsigned char code = static_cast<unsigned char>(c);
    if (adapter.mode == vga::Mode::Graphics640) {
      DrawGlyph(adapter.cursorRow, adapter.cursorColumn, code, adapter.foreground & 15, false);
    } else {
      Cell(adapter.cursorRow, adapter.cursorColumn) = vga::TextCell{code, static_cast<std::uint8_t>(TextAttribute())};
      Touch();
    }
    ++adapter.cursorColumn;
  }
}

void NewLine() {
  if (adapter.mode == vga::Mode::HostTerminal) {
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  NextRow();
  if (adapter.mode == vga::Mode::Text80x25) Touch();
}

void ClearScreen() {
  adapter.cursorRow = 1;
  adapter.cursorColumn = 1;
  if (adapter.mode == vga::Mode::HostTerminal && isatty(STDOUT_FILENO)) {
    std::fputs("\x1b[H\x1b[2J", stdout);  // cursor home, erase the display
    std::fflush(stdout);
  }
  if (adapter.mode == vga::Mode::Graphics640) {
    vga::ClearGraphics(0);
  } else if (adapter.mode == vga::Mode::Text80x25) {
    for (int row = 1; row <= vga::kTextModeRows; ++row) BlankRow(row, 1, vga::kTextColumns, TextAttribute() & 0x7F);
    Touch();
  }
}

}  // namespace bios
