// The video adapter: mode set, registers, pixel primitives, plane access,
// the rendered frame and the state hand-off.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>
#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/video/bios_text.h"
#include "platform/video/snapshot.h"
#include "platform/video/vga.h"

namespace {

// A display that can refuse to open. Weak, so the platform library's own
// backend (when linked in) takes over without a clash.
bool displayAvailable = true;
// Set once the display function below has been called. While it is false, another backend is in
// use and displayAvailable has no effect on mode sets.
bool testDisplayUsed = false;

}  // namespace

namespace backend {
__attribute__((weak)) bool OpenDisplay() {
  testDisplayUsed = true;
  return displayAvailable;
}
}  // namespace backend

namespace {

// The constructor runs before main, so the setting is in place before the first test. The last
// argument 0 keeps a value the caller has already set.
struct EnvironmentSetting {
  EnvironmentSetting() { setenv("SCALEPAD_VIDEO", "headless", 0); }
} environmentSetting;

class VgaTest : public ::testing::Test {
 protected:
  // A test that stops early can leave displayAvailable false, so it is reset before the mode set
  // that depends on it. The display is switched on separately because a mode set keeps it off if
  // it was off.
  void SetUp() override {
    displayAvailable = true;
    ASSERT_TRUE(vga::SetMode(0x12));
    vga::SetDisplayEnabled(true);
  }
};

std::uint32_t Argb(int r6, int g6, int b6) {
  // Widens a 6-bit DAC level to 8 bits, rounded to nearest: 21 gives 5386 / 63 = 85 (0x55), 42
  // gives 170 (0xAA) and 63 gives 255.
  auto Scale = [](int v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
  return 0xFF000000u | Scale(r6) << 16 | Scale(g6) << 8 | Scale(b6);
}

TEST_F(VgaTest, ModeSetLoadsStandardPaletteAndEgaColoursAndClears) {
  // Every item changed here differs from its default, so the checks below fail if the mode set
  // skips one of them.
  vga::PutPixel(5, 5, 9);
  vga::SetPalette(3, 35);
  vga::SetDac(7, 52, 52, 52);
  vga::SetDisplayEnabled(false);
  ASSERT_TRUE(vga::SetMode(0x12));

  // Attributes 0 to 15 point at these DAC registers. Only 6 breaks the run of the first eight,
  // going to 20 for brown, and 8 to 15 use 56 to 63.
  const int standard[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int a = 0; a < 16; ++a) EXPECT_EQ(vga::Palette(a), standard[a]) << a;
  // In a register number, bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21 in the
  // same order. Register 20 has bits 2 and 4 set, which gives red 42, green 21 and blue 0.
  struct Case { int reg, r, g, b; } dacCases[] = {
      {0, 0, 0, 0}, {1, 0, 0, 42}, {7, 42, 42, 42}, {20, 42, 21, 0}, {35, 21, 42, 42},
      {48, 21, 21, 0}, {56, 21, 21, 21}, {58, 21, 63, 21}, {63, 63, 63, 63}};
  for (const auto& c : dacCases) {
    int r, g, b;
    vga::GetDac(c.reg, r, g, b);
    EXPECT_EQ(r, c.r) << c.reg;
    EXPECT_EQ(g, c.g) << c.reg;
    EXPECT_EQ(b, c.b) << c.reg;
  }
  EXPECT_EQ(vga::GetPixel(5, 5), 0);
  EXPECT_EQ(vga::Border(), 0);
  // A screen built with the display off stays dark until switched on.
  EXPECT_FALSE(vga::DisplayEnabled());
}

TEST_F(VgaTest, SetModeFailsAndChangesNothingWhenNoDisplayOpens) {
  // SetUp has already set a mode by now, so a flag that is still false means displayAvailable
  // cannot make the next call fail.
  if (!testDisplayUsed) GTEST_SKIP() << "the platform's own backend is linked";
  vga::PutPixel(1, 1, 4);
  displayAvailable = false;
  EXPECT_FALSE(vga::SetMode(3));
  EXPECT_EQ(vga::CurrentMode(), vga::Mode::Graphics640);
  EXPECT_EQ(vga::GetPixel(1, 1), 4);
  displayAvailable = true;
  // The display can open again here, so this refusal comes from the mode number alone.
  EXPECT_FALSE(vga::SetMode(0x13));  // a mode we do not have
  EXPECT_EQ(vga::GetPixel(1, 1), 4);
}

TEST_F(VgaTest, FilledRectanglesAndOutlinesAreClipped) {
  // Both corners are included, so what remains on screen is x 0 to 3 and y 0 to 2.
  vga::FillRectangle(3, 2, -5, -7, 6);  // corners in any order, partly off screen
  EXPECT_EQ(vga::GetPixel(0, 0), 6);
  EXPECT_EQ(vga::GetPixel(3, 2), 6);
  EXPECT_EQ(vga::GetPixel(4, 2), 0);
  EXPECT_EQ(vga::GetPixel(3, 3), 0);

  vga::FillRectangle(630, 470, 100000, 100000, 12);
  EXPECT_EQ(vga::GetPixel(639, 479), 12);
  EXPECT_EQ(vga::GetPixel(629, 479), 0);

  // A span inside one byte and one across several bytes.
  vga::FillRectangle(10, 100, 13, 100, 15);
  // Pixels 5 to 30 touch four bytes: part of byte 0, the whole of bytes 1 and 2, and part of byte
  // 3. The span 10 to 13 above stays within byte 1.
  vga::FillRectangle(5, 101, 30, 101, 15);
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(vga::GetPixel(x, 100), x >= 10 && x <= 13 ? 15 : 0) << x;
    EXPECT_EQ(vga::GetPixel(x, 101), x >= 5 && x <= 30 ? 15 : 0) << x;
  }

  vga::Rectangle(200, 200, 210, 205, 9);
  EXPECT_EQ(vga::GetPixel(200, 200), 9);
  EXPECT_EQ(vga::GetPixel(210, 205), 9);
  EXPECT_EQ(vga::GetPixel(205, 200), 9);
  EXPECT_EQ(vga::GetPixel(200, 203), 9);
  EXPECT_EQ(vga::GetPixel(205, 203), 0);  // inside stays
  vga::Rectangle(-10, -10, 700, 500, 1);  // all edges off screen
  // The outline must be dropped, not pulled in to the screen's edge: the corner still has colour 6
  // from the first fill.
  EXPECT_EQ(vga::GetPixel(0, 0), 6);

  vga::PutPixel(-1, 0, 3);
  vga::PutPixel(640, 0, 3);
  vga::PutPixel(0, 480, 3);
  // Reading outside the screen gives 0, and the writes just past the edges must not spill into a
  // neighbouring visible pixel.
  EXPECT_EQ(vga::GetPixel(-1, 0), 0);
  EXPECT_EQ(vga::GetPixel(639, 0), 0);
}

TEST_F(VgaTest, LinePatternStartsWithBit15AndKeepsItsPhaseWhenClipped) {
  // 0xF0F0 is four pixels on and four off, read from the top bit down. Forty pixels are more than
  // two rounds of the 16 bits, so the repeat is tested too.
  vga::Line(0, 10, 39, 10, 5, 0xF0F0);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(vga::GetPixel(x, 10), (x % 8) < 4 ? 5 : 0) << x;

  // The first four pixels (x -4..-1) are off screen; the pattern's next
  // lit runs come every 16 pixels after them (x 12..15, 28..30).
  vga::Line(-4, 20, 30, 20, 3, 0xF000);
  for (int x = 0; x < 31; ++x) EXPECT_EQ(vga::GetPixel(x, 20), (x + 4) % 16 < 4 ? 3 : 0) << x;

  // Drawn from its first point: right to left.
  vga::Line(20, 30, 4, 30, 7, 0x8000);
  // Only bit 15 is set, so steps 0 and 16 are lit: x 20 and 20 - 16 = 4.
  EXPECT_EQ(vga::GetPixel(20, 30), 7);
  EXPECT_EQ(vga::GetPixel(4, 30), 7);
  EXPECT_EQ(vga::GetPixel(5, 30), 0);
  EXPECT_EQ(vga::GetPixel(19, 30), 0);
}

TEST_F(VgaTest, LinesReachBothEndPointsAndFarOffLinesAreClipped) {
  struct Case { int x1, y1, x2, y2; } cases[] = {
      {0, 0, 9, 3}, {100, 100, 97, 130}, {300, 300, 300, 300}, {50, 400, 10, 399}};
  for (const auto& c : cases) {
    vga::ClearGraphics();
    vga::Line(c.x1, c.y1, c.x2, c.y2, 14);
    EXPECT_EQ(vga::GetPixel(c.x1, c.y1), 14);
    EXPECT_EQ(vga::GetPixel(c.x2, c.y2), 14);
    int count = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) count += vga::GetPixel(x, y) == 14;
    // One pixel for each step along the longer axis, both ends included: (0,0) to (9,3) has 10,
    // and a line of a single point has 1. A gap or a doubled step would change the count.
    EXPECT_EQ(count, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
  }
  vga::ClearGraphics();
  // The ends lie 4,000,000,000 apart, more than a 32-bit int holds, so the clipping has to work in
  // a wider type. The visible part is the diagonal from (0,0) to (479,479).
  vga::Line(-2000000000, -2000000000, 2000000000, 2000000000, 2);
  EXPECT_EQ(vga::GetPixel(0, 0), 2);
  EXPECT_EQ(vga::GetPixel(479, 479), 2);
  EXPECT_EQ(vga::GetPixel(480, 479), 0);
}

TEST_F(VgaTest, OverlappingCopiesActAsIfTheSourceWasReadFirst) {
  // The shifts go both ways on both axes, so a copy that walks in one fixed order would overwrite
  // source pixels it has yet to read in at least one case.
  struct Shift { int dx, dy; } shifts[] = {{2, 2}, {-2, -2}, {3, 0}, {0, -5}, {-1, 4}};
  for (const auto& s : shifts) {
    vga::ClearGraphics();
    std::vector<int> original;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        // Neighbours differ by 3 across and 5 down, modulo 16, so a pixel taken from the next
        // column or row shows up.
        vga::PutPixel(100 + x, 100 + y, (x * 3 + y * 5) % 16);
        original.push_back((x * 3 + y * 5) % 16);
      }
    vga::CopyRectangle(100, 100, 111, 111, 100 + s.dx, 100 + s.dy);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(vga::GetPixel(100 + s.dx + x, 100 + s.dy + y), original[y * 12 + x])
            << s.dx << "," << s.dy << " at " << x << "," << y;
  }
  // A copy running off the screen keeps what fits and writes nothing outside.
  vga::ClearGraphics();
  vga::PutPixel(0, 0, 7);
  vga::PutPixel(2, 1, 8);
  // Of the 4 by 4 block only three columns and three rows fit, x 637 to 639 and y 477 to 479.
  // Source pixel (2,1) therefore lands at (639,478).
  vga::CopyRectangle(0, 0, 3, 3, 637, 477);
  EXPECT_EQ(vga::GetPixel(637, 477), 7);
  EXPECT_EQ(vga::GetPixel(639, 478), 8);
}

TEST_F(VgaTest, ReadMapSelectsOnePlaneAndMapMaskTheWrittenOnes) {
  vga::SetMapMask(0x05);
  vga::WriteByte(100, 0xA5);  // scan line 1, pixels 160..167
  vga::SetReadMap(0);
  EXPECT_EQ(vga::ReadByte(100), 0xA5);
  vga::SetReadMap(1);
  EXPECT_EQ(vga::ReadByte(100), 0x00);
  vga::SetReadMap(2);
  EXPECT_EQ(vga::ReadByte(100), 0xA5);
  EXPECT_EQ(vga::GetPixel(160, 1), 5);
  EXPECT_EQ(vga::GetPixel(161, 1), 0);
  EXPECT_EQ(vga::GetPixel(167, 1), 5);

  vga::SetMapMask(0x0A);
  vga::WriteByte(100, 0xFF);
  // Mask 0x0A sets planes 1 and 3 and leaves the other two as they were: pixel 161 goes from 0 to
  // 10, and pixel 160 from 5 to 5 + 10 = 15.
  EXPECT_EQ(vga::GetPixel(161, 1), 10);
  EXPECT_EQ(vga::GetPixel(160, 1), 15);

  // Bytes beyond the visible image exist; beyond the plane nothing happens.
  vga::SetMapMask(0x0F);
  // The image takes 640 * 480 / 8 = 38400 bytes of a plane's 40000, so 39999 is the last byte that
  // can be stored. Reads past it give 0.
  vga::WriteByte(39999, 0x3C);
  vga::WriteByte(40000, 0x77);
  vga::WriteByte(-1, 0x77);
  vga::SetReadMap(3);
  EXPECT_EQ(vga::ReadByte(39999), 0x3C);
  EXPECT_EQ(vga::ReadByte(40000), 0);
  EXPECT_EQ(vga::Plane(3)[39999], 0x3C);
}

TEST_F(VgaTest, FrameGoesThroughPaletteAndDac) {
  // The fixed seed draws the same picture on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) vga::PutPixel(random() % 640, random() % 480, random() % 16);
  vga::SetPalette(9, 35);
  vga::SetDac(7, 52, 52, 52);
  std::vector<std::uint32_t> frame(640 * 480);
  ASSERT_EQ(vga::RenderFrame(frame, true), 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int r, g, b;
      vga::GetDac(vga::Palette(vga::GetPixel(x, y)), r, g, b);
      ASSERT_EQ(frame[y * 640 + x], Argb(r, g, b)) << x << "," << y;
    }
  vga::PutPixel(0, 0, 6);
  vga::RenderFrame(frame, true);
  EXPECT_EQ(frame[0], 0xFFAA5500u);  // attribute 6 -> colour 20 -> brown
  // Attribute 6 still points at register 20, so changing that register recolours the pixel without
  // touching the plane or the palette.
  vga::SetDac(20, 63, 0, 0);
  vga::RenderFrame(frame, true);
  EXPECT_EQ(frame[0], 0xFFFF0000u);

  vga::SetDisplayEnabled(false);
  // With the display off, a frame still has its full height, in opaque black.
  ASSERT_EQ(vga::RenderFrame(frame, true), 480);
  for (std::uint32_t pixel : frame) ASSERT_EQ(pixel, 0xFF000000u);

  std::vector<std::uint32_t> small(640 * 100);
  // A buffer too small for the whole frame gives 0 lines, not a partial picture.
  EXPECT_EQ(vga::RenderFrame(small, true), 0);
}

TEST_F(VgaTest, TextModeFrameShowsCellsWithBlink) {
  ASSERT_TRUE(vga::SetMode(3));
  auto cells = vga::TextCells();
  // The low four bits of an attribute are the text colour and the next three the background: 0x1E
  // is 14 on 1. Bit 7, set in 0x9E, makes the cell blink.
  cells[0] = {219, 0x1E};  // full block, yellow on blue
  cells[1] = {219, 0x9E};  // the same, blinking
  std::vector<std::uint32_t> frame(640 * 400);
  ASSERT_EQ(vga::RenderFrame(frame, true), 400);
  // Colour 14 goes through palette entry 62 to DAC levels 63, 63, 21.
  const std::uint32_t yellow = Argb(63, 63, 21), blue = Argb(0, 0, 42);
  EXPECT_EQ(frame[3 * 640 + 3], yellow);
  EXPECT_EQ(frame[3 * 640 + 11], yellow);
  vga::RenderFrame(frame, false);
  EXPECT_EQ(frame[3 * 640 + 3], yellow);
  // Cells are 8 pixels wide, so x 11 is in the second cell. In the dark phase its glyph disappears
  // and the background shows, while the steady cell at x 3 keeps its colour.
  EXPECT_EQ(frame[3 * 640 + 11], blue);
  EXPECT_EQ(frame[399 * 640 + 639], Argb(0, 0, 0));

  // The cursor, when shown, is an underline that blinks with the phase.
  cells[2] = {' ', 0x1E};
  // Rows and columns count from 1, so column 3 is cells[2], pixels 16 to 23. The cell holds a
  // blank, so any yellow in it comes from the cursor.
  ASSERT_TRUE(bios::SetCursor(1, 3));
  vga::RenderFrame(frame, true);
  EXPECT_EQ(frame[15 * 640 + 20], blue);
  bios::ShowCursor(true);
  vga::RenderFrame(frame, true);
  EXPECT_EQ(frame[15 * 640 + 20], yellow);
  EXPECT_EQ(frame[13 * 640 + 20], blue);
  vga::RenderFrame(frame, false);
  EXPECT_EQ(frame[15 * 640 + 20], blue);
}

TEST_F(VgaTest, ChangeCountMovesOnEveryVisibleChange) {
  std::vector<void (*)()> changes = {
      [] { vga::PutPixel(1, 1, 3); },
      [] { vga::FillRectangle(0, 0, 5, 5, 2); },
      [] { vga::SetPalette(2, 9); },
      [] { vga::SetDac(9, 1, 2, 3); },
      [] { vga::SetDisplayEnabled(false); },
      [] { vga::WriteByte(0, 0x80); },
      [] { bios::Print("x"); },
      [] { vga::SetMode(3); },
      [] { vga::TextCells()[5].code = 'Q'; },
  };
  // The changes run in order on one adapter. The DAC change hits register 9, which the palette
  // change before it has just put in use, and the text cell is written after the switch to mode 3.
  // The count only has to grow, as one call may raise it by more than one.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    std::uint64_t before = vga::ChangeCount();
    changes[i]();
    EXPECT_GT(vga::ChangeCount(), before) << "change " << i;
  }
}

TEST_F(VgaTest, StateRoundTripRestoresTheWholeAdapter) {
  vga::FillRectangle(10, 10, 300, 200, 11);
  vga::SetMapMask(0x0F);
  vga::WriteByte(39990, 0x5A);  // beyond the visible image
  vga::SetPalette(0, 56);
  vga::SetBorder(56);
  vga::SetDac(48, 39, 39, 39);
  vga::SetDisplayEnabled(false);
  bios::SetColour(10);
  ASSERT_TRUE(bios::SetCursor(30, 2));

  std::vector<std::uint8_t> saved(vga::StateSize());
  // Saved while the display is off, so the load has to bring that back as well. It goes on below
  // only to draw the comparison frame, which would otherwise be black.
  vga::SaveState(saved);
  std::vector<std::uint32_t> before(640 * 480), after(640 * 480);
  vga::SetDisplayEnabled(true);
  vga::RenderFrame(before, true);
  vga::SetDisplayEnabled(false);

  // Mode, display switch and a text cell are all moved away from the saved state, so nothing can
  // pass below just by having been left alone.
  ASSERT_TRUE(vga::SetMode(3));
  vga::SetDisplayEnabled(true);
  vga::TextCells()[0] = {'Z', 0x4F};
  ASSERT_TRUE(vga::LoadState(saved));

  EXPECT_EQ(vga::CurrentMode(), vga::Mode::Graphics640);
  EXPECT_FALSE(vga::DisplayEnabled());
  EXPECT_EQ(vga::Palette(0), 56);
  EXPECT_EQ(vga::Border(), 56);
  int r, g, b;
  vga::GetDac(48, r, g, b);
  EXPECT_EQ(r, 39);
  EXPECT_EQ(bios::CursorRow(), 30);
  EXPECT_EQ(bios::CursorColumn(), 2);
  EXPECT_EQ(bios::ForegroundColour(), 10);
  // The byte was written to all four planes and lies outside the rendered frame, so the comparison
  // of frames would miss its loss.
  vga::SetReadMap(2);
  EXPECT_EQ(vga::ReadByte(39990), 0x5A);
  EXPECT_EQ(vga::TextCells()[0].code, ' ');
  vga::SetDisplayEnabled(true);
  vga::RenderFrame(after, true);
  EXPECT_EQ(before, after);
}

TEST_F(VgaTest, MalformedStateIsRejectedAndChangesNothing) {
  vga::PutPixel(3, 3, 13);
  std::vector<std::uint8_t> good(vga::StateSize());
  vga::SaveState(good);
  // The live pixel now differs from the saved one, 4 against 13, so even a partly applied state
  // would show.
  vga::PutPixel(3, 3, 4);

  // Byte positions: magic 0..3, version 4..7, size 8..11, mode 12, planes
  // from 13, palette right after the planes.
  const std::size_t palette = 13 + 4 * 40000;
  struct Case { const char* what; std::size_t at; std::uint8_t value; } cases[] = {
      {"magic", 0, 'X'}, {"version", 4, 9}, {"size field", 8, 0}, {"mode", 12, 3},
      {"palette value", palette + 2, 64}, {"DAC value", palette + 16 + 5, 200},
      {"display flag", palette + 16 + 192 + 1, 2}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bad = good;
    bad[c.at] = c.value;
    std::uint64_t count = vga::ChangeCount();
    EXPECT_FALSE(vga::LoadState(bad)) << c.what;
    // An unchanged count shows that the state is checked in full before anything is written.
    EXPECT_EQ(vga::ChangeCount(), count) << c.what;
    EXPECT_EQ(vga::GetPixel(3, 3), 4) << c.what;
  }
  std::vector<std::uint8_t> cursorBad = good;
  // The graphics screen has 30 text rows, so 31 is the first row out of range.
  cursorBad[cursorBad.size() - 5] = 31;  // cursor row 31
  EXPECT_FALSE(vga::LoadState(cursorBad));
  EXPECT_FALSE(vga::LoadState(std::span<const std::uint8_t>(good.data(), good.size() - 1)));
  EXPECT_FALSE(vga::LoadState({}));
  EXPECT_EQ(vga::GetPixel(3, 3), 4);
  // The undamaged bytes still load, so each refusal above was due to the changed byte or the wrong
  // length.
  EXPECT_TRUE(vga::LoadState(good));
  EXPECT_EQ(vga::GetPixel(3, 3), 13);
}

// Reads a PNG back as 0xFFRRGGBB pixels.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  png_image image{};
  // libpng refuses an image whose version is not set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Bytes in the order blue, green, red, alpha read as 0xAARRGGBB on a little-endian machine, the
  // layout RenderFrame gives, so the two vectors compare directly.
  image.format = PNG_FORMAT_BGRA;
  width = image.width;
  height = image.height;
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps the bytes as they are, because this also reads the PNG header. A file that
  // cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SnapshotTest : public VgaTest {
 protected:
  void SetUp() override {
    VgaTest::SetUp();
    // mkdtemp writes the final name into this array, so it must not be a string constant.
    char pattern[] = "/tmp/scalepad_snapshot_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so both possible files go first. A name that was never
    // written is simply passed over.
    for (const char* name : {"/shot.png", "/shot.txt"}) std::remove((folder + name).c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
};

TEST_F(SnapshotTest, GraphicsScreenGivesTheFrameAndThirtyRowsOfText) {
  vga::FillRectangle(0, 0, 639, 479, 3);
  vga::SetDac(7, 52, 52, 52);
  // Cells are 8 by 16, so this covers exactly 13 columns and 3 rows.
  vga::FillRectangle(96, 96, 199, 143, 7);  // whole cells: blank
  vga::PutPixel(300, 300, 5);  // no glyph: blank
  bios::SetColour(15);
  ASSERT_TRUE(bios::SetCursor(2, 3));
  bios::Print("Hi there");
  ASSERT_TRUE(bios::SetCursor(30, 1));
  bios::Print("WE");
  ASSERT_TRUE(bios::SetCursor(5, 1));
  bios::WriteCharacter(218, 4);
  ASSERT_TRUE(bios::SetCursor(5, 2));
  bios::WriteCharacter(205, 4);

  ASSERT_TRUE(WriteSnapshot(folder + "/shot"));
  int width, height;
  std::vector<std::uint32_t> pixels, frame(640 * 480);
  ASSERT_TRUE(ReadPng(folder + "/shot.png", width, height, pixels));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // The picture has to match the frame in the phase where blinking parts are shown.
  vga::RenderFrame(frame, true);
  EXPECT_EQ(pixels, frame);

  // Row 1 is empty, and row 2 starts with two blanks because the text begins in column 3. Blanks
  // at the end of a row are dropped, and codes 218 and 205 come out as UTF-8 box characters.
  std::string expected = "\n  Hi there\n\n\n\u250C\u2550\n";
  for (int row = 6; row <= 29; ++row) expected += "\n";
  expected += "WE\n";
  EXPECT_EQ(ReadText(folder + "/shot.txt"), expected);
}

TEST_F(SnapshotTest, TextScreenIs640x400With25Rows) {
  ASSERT_TRUE(vga::SetMode(3));
  bios::ShowCursor(false);
  bios::SetColour(7, 1);
  bios::ClearScreen();
  ASSERT_TRUE(bios::SetCursor(1, 1));
  bios::Print("\xDA\xC4\xBF");
  ASSERT_TRUE(bios::SetCursor(25, 80));
  // Code 0x1A has to show as its arrow glyph, not act as a control code. Filling the last cell
  // must not scroll the screen, or the corner pieces in row 1 would be lost.
  bios::Print("\x1A");
  ASSERT_TRUE(WriteSnapshot(folder + "/shot"));
  int width, height;
  std::vector<std::uint32_t> pixels, frame(640 * 400);
  ASSERT_TRUE(ReadPng(folder + "/shot.png", width, height, pixels));
  EXPECT_EQ(height, 400);
  vga::RenderFrame(frame, true);
  EXPECT_EQ(pixels, frame);
  std::string expected = "\u250C\u2500\u2510\n";
  for (int row = 2; row <= 24; ++row) expected += "\n";
  // Blanks before a character are kept, so the arrow in column 80 has 79 in front of it.
  expected += std::string(79, ' ') + "\u2192\n";
  EXPECT_EQ(ReadText(folder + "/shot.txt"), expected);
}

// The screen's 16 colours fit a 4-bit palette: the picture is written as one
// and still decodes to the frame, whatever the palette and DAC hold.
TEST_F(SnapshotTest, SixteenColoursAreWrittenAsAFourBitPaletteOfTheSamePixels) {
  for (int a = 0; a < 16; ++a) {
    // The registers 63, 60 and so on down to 18 are all different, and so are their colours, which
    // puts 16 distinct colours in the frame.
    vga::SetPalette(a, 63 - a * 3);
    vga::SetDac(63 - a * 3, a * 4, 63 - a * 4, (a * 23) % 64);
    vga::FillRectangle(a * 40, 0, a * 40 + 39, 479, a);
  }
  for (int y = 0; y < 480; y += 7) vga::Line(0, y, 639, 479 - y, y % 16);
  vga::PutPixel(639, 479, 9);  // the last pixel of an odd row end
  ASSERT_TRUE(WriteSnapshot(folder + "/shot"));

  const std::string bytes = ReadText(folder + "/shot.png");
  ASSERT_GT(bytes.size(), 26u);
  // A PNG starts with an 8-byte signature, then a 4-byte length, a 4-byte type, and width and
  // height of 4 bytes each. That makes 24, so the bit depth is byte 24 and the colour type byte
  // 25.
  EXPECT_EQ(bytes[24], 4) << "bit depth";
  EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_PALETTE);
  int width, height;
  std::vector<std::uint32_t> pixels, frame(640 * 480);
  ASSERT_TRUE(ReadPng(folder + "/shot.png", width, height, pixels));
  vga::RenderFrame(frame, true);
  // Makes sure the frame really uses all 16 colours; with fewer, the test would not show that a
  // full palette fits in 4 bits.
  EXPECT_EQ(std::set<std::uint32_t>(frame.begin(), frame.end()).size(), 16u);
  EXPECT_EQ(pixels, frame);
}

TEST_F(SnapshotTest, UnwritableFolderFails) {
  // The folder is not created on the way: the snapshot reports failure.
  EXPECT_FALSE(WriteSnapshot(folder + "/missing/shot"));
}

}  // namespace
