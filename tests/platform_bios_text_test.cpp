// The BIOS text services: cursor, character output with XOR, reading
// characters back off the screen, scrolling, PRINT, and the font behind them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/video/bios_text.h"
#include "platform/video/vga.h"

// A display that always opens. Weak, so the platform library's own backend
// (when linked in) takes over without a clash.
namespace backend {
__attribute__((weak)) bool OpenDisplay() { return true; }
}  // namespace backend

namespace {

struct EnvironmentSetting {
  EnvironmentSetting() { setenv("SCALEPAD_VIDEO", "headless", 0); }
} environmentSetting;

// The cell's pixel attributes, row by row.
int CellPixel(int row, int column, int x, int y) { return vga::GetPixel(8 * (column - 1) + x, 16 * (row - 1) + y); }

bool GlyphBit(unsigned char code, int x, int y) { return bios::Glyph(code)[y] & (0x80 >> x); }

// What PutText does: fill the cell with b, XOR the glyph with f XOR b.
void PutCharacter(int row, int column, unsigned char code, int f, int b) {
  vga::FillRectangle(8 * (column - 1), 16 * (row - 1), 8 * column - 1, 16 * row - 1, b);
  ASSERT_TRUE(bios::SetCursor(row, column));
  bios::WriteCharacter(code, (f ^ b) | 0x80);
}

class GraphicsText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vga::SetMode(0x12)); }
};

class TextMode : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vga::SetMode(3)); }
};

// Runs first in this program: no mode has been set yet.
TEST(HostTerminal, PrintGoesToStandardOutputAndRowsStopAt25) {
  ASSERT_EQ(vga::CurrentMode(), vga::Mode::HostTerminal);
  EXPECT_TRUE(bios::SetCursor(25, 1));
  EXPECT_FALSE(bios::SetCursor(30, 1));
  EXPECT_FALSE(bios::SetCursor(26, 1));
  ::testing::internal::CaptureStdout();
  bios::Print("This program must be called from SCALEPAD.");
  bios::NewLine();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "This program must be called from SCALEPAD.\n");
  EXPECT_EQ(bios::ReadCharacter(1, 1), -1);
}

TEST_F(GraphicsText, Row30ExistsOnlyInTheGraphicsMode) {
  EXPECT_TRUE(bios::SetCursor(30, 1));
  EXPECT_EQ(bios::CursorRow(), 30);
  EXPECT_FALSE(bios::SetCursor(31, 1));
  EXPECT_FALSE(bios::SetCursor(1, 81));
  EXPECT_FALSE(bios::SetCursor(0, 1));
  EXPECT_EQ(bios::CursorRow(), 30);
  EXPECT_EQ(bios::CursorColumn(), 1);

  ASSERT_TRUE(vga::SetMode(3));
  ASSERT_TRUE(bios::SetCursor(12, 40));
  EXPECT_FALSE(bios::SetCursor(30, 1));
  EXPECT_FALSE(bios::SetCursor(26, 1));
  EXPECT_EQ(bios::CursorRow(), 12);
  EXPECT_EQ(bios::CursorColumn(), 40);
}

TEST_F(GraphicsText, XorWriteOnAFilledCellGivesForegroundOnBackground) {
  struct Case { int f, b; } cases[] = {{2, 6}, {4, 1}, {15, 3}, {0, 11}, {7, 7}};
  for (const auto& c : cases) {
    PutCharacter(5, 10, 'W', c.f, c.b);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(CellPixel(5, 10, x, y), GlyphBit('W', x, y) ? c.f : c.b) << c.f << " on " << c.b;
    EXPECT_EQ(bios::CursorColumn(), 10);  // not moved
  }
  // Without bit 7 the glyph is drawn on attribute 0.
  vga::FillRectangle(0, 0, 639, 479, 9);
  ASSERT_TRUE(bios::SetCursor(2, 3));
  bios::WriteCharacter(196, 12);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(CellPixel(2, 3, x, y), GlyphBit(196, x, y) ? 12 : 0);
  EXPECT_EQ(CellPixel(2, 4, 0, 0), 9);
}

TEST_F(GraphicsText, PrintDrawsOnAttributeZeroWrapsAndScrolls) {
  vga::FillRectangle(0, 0, 639, 479, 3);
  bios::SetColour(14);
  ASSERT_TRUE(bios::SetCursor(4, 79));
  bios::Print("abc");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(CellPixel(4, 79, x, y), GlyphBit('a', x, y) ? 14 : 0);
      ASSERT_EQ(CellPixel(5, 1, x, y), GlyphBit('c', x, y) ? 14 : 0);
    }
  EXPECT_EQ(bios::ReadCharacter(4, 80), 'b');
  EXPECT_EQ(bios::CursorRow(), 5);
  EXPECT_EQ(bios::CursorColumn(), 2);

  // Text that ends in column 80 of row 30 leaves the screen where it is ...
  ASSERT_TRUE(bios::SetCursor(30, 79));
  bios::Print("xy");
  EXPECT_EQ(bios::ReadCharacter(30, 80), 'y');
  EXPECT_EQ(bios::ReadCharacter(4, 80), 'b');
  // ... the next character scrolls it up one row.
  bios::Print("z");
  EXPECT_EQ(bios::ReadCharacter(29, 80), 'y');
  EXPECT_EQ(bios::ReadCharacter(30, 1), 'z');
  EXPECT_EQ(bios::ReadCharacter(3, 80), 'b');
  EXPECT_EQ(CellPixel(30, 40, 0, 0), 0);  // the new row is blank
}

TEST_F(GraphicsText, ReadCharacterRecognisesLettersAndBoxDrawing) {
  struct Case { unsigned char code; int f, b; } cases[] = {
      {'W', 2, 3}, {'E', 15, 0}, {'a', 4, 1}, {'0', 0, 6}, {179, 7, 1}, {196, 10, 0},
      {205, 2, 6}, {218, 11, 4}, {190, 15, 9}, {26, 15, 0}, {27, 14, 2}, {249, 5, 8}};
  int column = 1;
  for (const auto& c : cases) {
    PutCharacter(30, column, c.code, c.f, c.b);
    EXPECT_EQ(bios::ReadCharacter(30, column), c.code) << int(c.code);
    ++column;
  }
  EXPECT_EQ(bios::ReadCharacter(1, 1), ' ');  // blank cell
  vga::FillRectangle(0, 16, 7, 31, 9);
  EXPECT_EQ(bios::ReadCharacter(2, 1), ' ');  // a single colour is blank too

  // Garbage: three colours in a cell, or a picture no glyph has.
  PutCharacter(3, 1, 'A', 1, 2);
  vga::PutPixel(0, 32, 5);
  EXPECT_EQ(bios::ReadCharacter(3, 1), -1);
  vga::PutPixel(16, 0, 1);
  EXPECT_EQ(bios::ReadCharacter(1, 3), -1);
  EXPECT_EQ(bios::ReadCharacter(31, 1), -1);
  EXPECT_EQ(bios::ReadCharacter(1, 81), -1);
}

TEST_F(GraphicsText, EveryCodeReadsBackUnlessItsInverseIsAnotherGlyph) {
  for (int code = 1; code < 256; ++code) {
    if (code == 32 || code == 255) continue;
    unsigned char inverse[16];
    for (int y = 0; y < 16; ++y) inverse[y] = static_cast<unsigned char>(~bios::Glyph(code)[y]);
    bool ambiguous = false;
    for (int other = 0; other < 256; ++other)
      if (std::memcmp(inverse, bios::Glyph(other), 16) == 0) ambiguous = true;
    if (ambiguous) continue;  // such as the half blocks: either reading fits
    PutCharacter(10, 10, static_cast<unsigned char>(code), 1 + code % 15, 0);
    EXPECT_EQ(bios::ReadCharacter(10, 10), code);
  }
}

TEST(Font, HasADistinctGlyphForEveryCharacterTheProgramsPrint) {
  std::string printed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                        "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  for (int code = 176; code <= 223; ++code) printed += static_cast<char>(code);  // box drawing
  printed += static_cast<char>(26);   // arrows
  printed += static_cast<char>(27);
  printed += static_cast<char>(24);
  printed += static_cast<char>(25);
  printed += static_cast<char>(249);  // bullet
  printed += static_cast<char>(250);
  for (char c : printed) {
    unsigned char code = static_cast<unsigned char>(c);
    bool lit = false;
    for (int y = 0; y < 16; ++y) lit |= bios::Glyph(code)[y] != 0;
    EXPECT_TRUE(lit) << int(code);
    for (int other = 1; other < 255; ++other) {
      if (other == code || other == 32) continue;
      EXPECT_NE(std::memcmp(bios::Glyph(code), bios::Glyph(other), 16), 0) << int(code) << " " << other;
    }
  }
  // Single and double lines differ (some console fonts blur them).
  EXPECT_NE(std::memcmp(bios::Glyph(196), bios::Glyph(205), 16), 0);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(bios::Glyph(' ')[y], 0);
}

TEST_F(TextMode, PrintWritesCellsInTheColourWithBlink) {
  bios::SetColour(29, 1);  // blinking light magenta on blue
  ASSERT_TRUE(bios::SetCursor(25, 25));
  bios::Print(" press");
  auto cells = vga::TextCells();
  EXPECT_EQ(cells[24 * 80 + 25].code, 'p');
  EXPECT_EQ(cells[24 * 80 + 25].attribute, 0x9D);
  EXPECT_EQ(bios::ReadCharacter(25, 26), 'p');
  bios::SetCursor(3, 1);
  bios::WriteCharacter(179, 0x17);
  EXPECT_EQ(cells[2 * 80].code, 179);
  EXPECT_EQ(cells[2 * 80].attribute, 0x17);

  bios::SetColour(7, 1);
  bios::ClearScreen();
  EXPECT_EQ(cells[0].code, ' ');
  EXPECT_EQ(cells[0].attribute, 0x17);
  EXPECT_EQ(cells[24 * 80 + 25].attribute, 0x17);
}

TEST_F(TextMode, ScrollMovesOnlyTheWindow) {
  auto cells = vga::TextCells();
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      cells[(row - 1) * 80 + column - 1] = {static_cast<std::uint8_t>('A' + row), 0x07};
  auto Code = [&](int row, int column) { return cells[(row - 1) * 80 + column - 1].code; };
  auto Attribute = [&](int row, int column) { return cells[(row - 1) * 80 + column - 1].attribute; };

  bios::ScrollUp(7, 3, 23, 80, 1, 0x01);
  EXPECT_EQ(Code(7, 3), 'A' + 8);
  EXPECT_EQ(Code(22, 80), 'A' + 23);
  EXPECT_EQ(Code(23, 3), ' ');
  EXPECT_EQ(Attribute(23, 3), 0x01);
  EXPECT_EQ(Code(7, 2), 'A' + 7);   // left of the window
  EXPECT_EQ(Code(24, 3), 'A' + 24);  // below it

  bios::ScrollDown(7, 3, 23, 80, 2, 0x01);
  EXPECT_EQ(Code(7, 3), ' ');
  EXPECT_EQ(Code(8, 3), ' ');
  EXPECT_EQ(Code(9, 3), 'A' + 8);
  EXPECT_EQ(Code(23, 3), 'A' + 22);
  EXPECT_EQ(Code(6, 3), 'A' + 6);

  bios::ScrollUp(1, 1, 2, 80, 0, 0x4F);  // 0 lines blanks the window
  EXPECT_EQ(Code(2, 80), ' ');
  EXPECT_EQ(Attribute(1, 1), 0x4F);
  EXPECT_EQ(Code(3, 1), 'A' + 3);
  bios::ScrollUp(20, 1, 40, 90, 1, 0x01);  // clipped to the screen
  EXPECT_EQ(Code(25, 80), ' ');
  EXPECT_EQ(Code(24, 1), 'A' + 25);
}

}  // namespace
