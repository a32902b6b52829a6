// The screen toolkit: panel geometry, coloured text, buttons, the screen
// image copy, and the key and click waits, on the headless backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Draws with the panel, text and button functions on a headless screen and checks the result
// through pixel colours, BIOS characters and the clock. Start launches the program on an input
// script, and the tests then set shared globals such as messageLines, boxRow and frameWidth, which
// the drawing functions read and partly reset. Tests that wait for input run inside
// control::RunProgram and finish with control::EndProgram, while the script supplies keys and
// clicks. Results of the waits come back in a string argument or in the global key.
class Toolkit : public testing_support::HeadlessTest {
 protected:
  // The display must be switched on last, because NewPanelScreen leaves it off. A test may call
  // this several times, once per script, so the screen globals are reset and the mouse is detected
  // anew on each call.
  void Start(const std::string& script, bool mouse = true) {
    StartOnScript(script, {.mouse = mouse, .program = "TEST.EXE"});
    testing_support::ResetScreenState();
    DetectMouse();
    NewPanelScreen();
    DisplayOn();
  }
};

TEST_F(Toolkit, NewPanelScreenSetsPaletteGreysAndBackgroundAndLeavesDisplayOff) {
  Start("");
  // Start has already turned the display on, so this second call is what proves that
  // NewPanelScreen turns it off.
  NewPanelScreen();
  EXPECT_FALSE(vga::DisplayEnabled());
  // The index is the pixel colour and the value is the DAC entry it selects. Colour 6, the face,
  // selects entry 7 and colour 11, the dark edge, selects entry 48, which are the two greys read
  // back below.
  const int expected[16] = {56, 20, 0, 35, 63, 5, 7, 63, 0, 35, 58, 48, 60, 61, 62, 63};
  for (int a = 0; a < 16; ++a) EXPECT_EQ(vga::Palette(a), expected[a]) << "attribute " << a;
  EXPECT_EQ(vga::Border(), 56);
  int r, g, b;
  vga::GetDac(7, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{52, 52, 52}));
  vga::GetDac(48, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{39, 39, 39}));
  EXPECT_EQ(vga::GetPixel(0, 0), 3);
  EXPECT_EQ(vga::GetPixel(639, 479), 3);
  EXPECT_EQ(frameWidth, 0);
  EXPECT_EQ(textColour, 2);
  EXPECT_EQ(faceColour, 6);
  EXPECT_EQ(darkColour, 11);
}

TEST_F(Toolkit, CentredTextBoxOfFortyCharacters) {
  Start("");
  // Forty characters from column 21 cover x = 160 to 479. One cell of margin on either side gives
  // x1 = 152 and x2 = 488, and the face reaches 12 pixels further.
  messageLines[1] = std::string(40, 'M');
  messageLines[2] = "short";
  boxRow = 10;
  ShowTextBox();
  // x1 = 152, x2 = 488; the face spans 140..500, rows y1-12 .. y2+12.
  const int y = 16 * 9 + 8;
  EXPECT_EQ(vga::GetPixel(139, y), 3);
  EXPECT_EQ(vga::GetPixel(140, y), 6);
  EXPECT_EQ(vga::GetPixel(500, y), 6);
  EXPECT_EQ(vga::GetPixel(501, y), 3);
  EXPECT_EQ(vga::GetPixel(144, y), 4);  // light groove at x1 - 8
  EXPECT_EQ(vga::GetPixel(143, y), 11); // dark groove at x1 - 9
  EXPECT_EQ(vga::GetPixel(497, y), 4);  // x2 + 9
  EXPECT_EQ(vga::GetPixel(496, y), 11); // x2 + 8
  // Row 10 begins at y1 = 16 * 9 = 144, and two lines of 16 pixels put y2 at 176. The face
  // therefore runs from 132 to 188, with background directly outside.
  EXPECT_EQ(vga::GetPixel(300, 16 * 9 - 12), 6);
  EXPECT_EQ(vga::GetPixel(300, 16 * 9 - 13), 3);
  EXPECT_EQ(vga::GetPixel(300, 16 * 11 + 12), 6);
  EXPECT_EQ(vga::GetPixel(300, 16 * 11 + 13), 3);
  // Both lines start at column 41 - 20 (left-aligned).
  EXPECT_EQ(bios::ReadCharacter(10, 21), 'M');
  EXPECT_EQ(bios::ReadCharacter(10, 60), 'M');
  EXPECT_EQ(bios::ReadCharacter(11, 21), 's');
  // Showing a box consumes its lines, so a later box must fill messageLines again.
  EXPECT_TRUE(messageLines[1].empty());
  EXPECT_TRUE(messageLines[2].empty());
}

TEST_F(Toolkit, PanelOfZeroLinesDrawsFrameAndFaceOnly) {
  Start("");
  boxRow = 10;
  // The frame lies outside the outline, which is 13 pixels from the text area. A width of 5 puts
  // its outer edge at 13 + 5 = 18 pixels, hence the corners 312 - 18 = 294 and 328 + 18 = 346.
  frameWidth = 5;
  frameColour = 14;
  ShowPanelBox();
  // n = 0: x1 = 312, x2 = 328 and y2 = y1 = 144, so the face is 17 rows high.
  EXPECT_EQ(vga::GetPixel(320, 136), 6);
  EXPECT_EQ(vga::GetPixel(320, 152), 6);
  EXPECT_EQ(vga::GetPixel(320, 135), 4);   // light top band y1-12 .. y1-9
  EXPECT_EQ(vga::GetPixel(320, 132), 4);
  EXPECT_EQ(vga::GetPixel(320, 153), 11);  // dark bottom band y2+9 .. y2+12
  EXPECT_EQ(vga::GetPixel(320, 156), 11);
  EXPECT_EQ(vga::GetPixel(320, 131), 2);   // outline at y1 - 13
  EXPECT_EQ(vga::GetPixel(320, 157), 2);   // outline at y2 + 13
  EXPECT_EQ(vga::GetPixel(294, 126), 14);  // frame corner (x1-18, y1-18)
  EXPECT_EQ(vga::GetPixel(293, 126), 3);
  EXPECT_EQ(vga::GetPixel(346, 162), 14);  // (x2+18, y2+18)
  EXPECT_EQ(vga::GetPixel(346, 163), 3);
  for (int y = 136; y <= 152; ++y)
    for (int x = 304; x <= 336; ++x) ASSERT_EQ(vga::GetPixel(x, y), 6) << x << "," << y;
}

TEST_F(Toolkit, PanelPlacementAndCentringAreResetAfterEachPanel) {
  Start("");
  messageLines[1] = "AB";
  boxRow = 5;
  boxColumn = 5;
  centreLines = 1;
  ShowPanelBox();
  EXPECT_EQ(bios::ReadCharacter(5, 7), 'A');  // anchor 5 + 1 + 2, less half of 2
  // Column and centring apply to one panel and fall back to 0, while boxRow keeps its value.
  EXPECT_EQ(boxColumn, 0);
  EXPECT_EQ(centreLines, 0);
  EXPECT_EQ(boxRow, 5);
  EXPECT_TRUE(messageLines[1].empty());
  // No column is set this time. The panel is centred on the screen because the previous one left
  // boxColumn at 0.
  messageLines[1] = "AB";
  boxRow = 12;
  ShowPanelBox();
  EXPECT_EQ(bios::ReadCharacter(12, 40), 'A');  // centred: 41 - 1
  // Centred lines of different lengths.
  messageLines[1] = "ABCD";
  // Each line is centred by its own length: "ABCD" starts at 41 - 2 = 39 and "XY" at 41 - 1 = 40.
  messageLines[2] = "XY";
  boxRow = 20;
  centreLines = 1;
  ShowTextBox();
  EXPECT_EQ(bios::ReadCharacter(20, 39), 'A');
  EXPECT_EQ(bios::ReadCharacter(21, 40), 'X');
}

TEST_F(Toolkit, PutTextColoursAndAdvancesPastColumn80) {
  Start("");
  vga::FillRectangle(0, 0, 639, 479, 5);
  int column = 78;
  PutText(column, 30, "ABCDE", 14, 1);
  // The column is passed by reference and moves on by the full text length, 78 + 5 = 83, although
  // the screen ends at column 80.
  EXPECT_EQ(column, 83);
  EXPECT_EQ(bios::ReadCharacter(30, 78), 'A');
  EXPECT_EQ(bios::ReadCharacter(30, 80), 'C');
  // Every pixel of a drawn cell is the foreground or the background.
  bool sawForeground = false, sawBackground = false;
  // These bounds are the cell at row 30, column 78: y from 16 * 29 = 464 to 479 and x from 616 to
  // 623. It holds the "A", so both colours must occur in it.
  for (int y = 464; y < 480; ++y)
    for (int x = 8 * 77; x < 8 * 78; ++x) {
      const int p = vga::GetPixel(x, y);
      EXPECT_TRUE(p == 14 || p == 1) << p;
      sawForeground |= p == 14;
      sawBackground |= p == 1;
    }
  EXPECT_TRUE(sawForeground && sawBackground);
  // Nothing spills onto another row.
  EXPECT_EQ(vga::GetPixel(0, 463), 5);
  EXPECT_EQ(vga::GetPixel(0, 448), 5);
  // The fill covers exactly the cells of the text.
  column = 3;
  PutText(column, 2, "  ", 4, 1);
  EXPECT_EQ(column, 5);
  // Column 3 starts at x = 16, and two cells end at x = 31. Blanks are used so that the whole area
  // shows the background colour 1.
  EXPECT_EQ(vga::GetPixel(15, 20), 5);
  EXPECT_EQ(vga::GetPixel(16, 20), 1);
  EXPECT_EQ(vga::GetPixel(31, 31), 1);
  EXPECT_EQ(vga::GetPixel(32, 20), 5);
}

TEST_F(Toolkit, ScreenImageRestoresEveryByteOfEveryPlane) {
  Start("");
  // A fixed seed makes a failure repeatable, and random bytes differ between planes, so a mix-up
  // of planes shows.
  std::mt19937 random(7);
  for (int plane = 0; plane < 4; ++plane)
    for (auto& byte : vga::Plane(plane)) byte = static_cast<std::uint8_t>(random());
  std::vector<std::vector<std::uint8_t>> before;
  for (int plane = 0; plane < 4; ++plane)
    before.emplace_back(vga::Plane(plane).begin(), vga::Plane(plane).end());
  std::vector<int> pixels;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels.push_back(vga::GetPixel(x, y));

  ScreenImage image;
  SaveScreenImage(image);
  // Four colour planes of 80 bytes by 480 rows need 38400 bytes each, more than one part holds.
  // The first 32000 bytes of each plane fill a part of their own and the rest share the fifth
  // part.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(image.parts[p].size(), 32000u);
  EXPECT_EQ(image.parts[4].size(), 32000u);
  // The fifth part gives each plane 32000 / 4 = 8000 bytes, so index 8000 is where the tail of
  // plane 1 begins, taken from offset 32000 of that plane.
  EXPECT_EQ(static_cast<std::uint8_t>(image.parts[4][8000]), before[1][32000]);

  // The screen is overwritten first, so the comparison cannot succeed on bytes that were merely
  // left in place.
  vga::ClearGraphics(9);
  messageLines[1] = "help";
  ShowTextBox();
  RestoreScreenImage(image);
  for (int plane = 0; plane < 4; ++plane)
    EXPECT_TRUE(std::equal(before[plane].begin(), before[plane].end(), vga::Plane(plane).begin()))
        << "plane " << plane;
  std::vector<int> after;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) after.push_back(vga::GetPixel(x, y));
  EXPECT_EQ(after, pixels);
  // Restoring empties the image, so a saved image serves for one restore.
  for (auto& part : image.parts) EXPECT_TRUE(part.empty());
  // Drawing works on all planes again afterwards.
  vga::PutPixel(1, 1, 15);
  // Colour 15 sets a bit in each of the four planes. It would read back as something else if the
  // restore left writing limited to one plane.
  EXPECT_EQ(vga::GetPixel(1, 1), 15);
}

TEST_F(Toolkit, PressMovesTheLabelAndReleaseMovesItBackWithTheirPauses) {
  Start("");
  PanelParameters p;
  p.boxRow = 13;
  p.boxColumn = 19;
  p.edgeColour = 0;
  MessageLines lines;
  lines[1] = " Yes ";
  ShowPanelBox(p, lines);
  // The button's rectangle follows from row 12, column 19 and five characters: x = 144, y = 180
  // and w = 72. The checks below are offsets from it.
  const int x = 8 * 18, y = 16 * 12 - 12, w = 8 * 5 + 32;
  // Both corners are included and pixels are stored row by row, so a row takes x2 - x1 + 1
  // entries. The index arithmetic further down depends on that.
  auto Grab = [](int x1, int y1, int x2, int y2) {
    std::vector<int> v;
    for (int yy = y1; yy <= y2; ++yy)
      for (int xx = x1; xx <= x2; ++xx) v.push_back(vga::GetPixel(xx, yy));
    return v;
  };
  const auto label = Grab(x + 6, y + 11, x + w - 8, y + 27);
  double t0 = timer::TimeOfDay();
  PressButton(12, 19, " Yes ", 11, 4);
  double t1 = timer::TimeOfDay();
  EXPECT_NEAR(t1 - t0, 0.2, 0.01);
  // The same pixels must reappear two to the right and two down.
  EXPECT_EQ(Grab(x + 8, y + 13, x + w - 6, y + 29), label);
  EXPECT_EQ(vga::GetPixel(x - 2, y + 20), 11);     // left band dark when pressed
  EXPECT_EQ(vga::GetPixel(x + 20, y + 38), 4);     // bottom band light
  ReleaseButton(12, 19, " Yes ", 11, 4);
  EXPECT_NEAR(timer::TimeOfDay() - t1, 0.1, 0.01);
  // This area is two columns narrower than the saved label, 57 against 59, so the expected pixels
  // are picked out row by row with the label's stride of w - 13 = 59.
  const auto back = Grab(x + 6, y + 11, x + w - 10, y + 27);
  std::vector<int> expected;
  for (int yy = 0; yy <= 16; ++yy)
    for (int xx = 0; xx <= w - 16; ++xx) expected.push_back(label[yy * (w - 13) + xx]);
  EXPECT_EQ(back, expected);
  EXPECT_EQ(vga::GetPixel(x - 2, y + 20), 4);
  EXPECT_EQ(vga::GetPixel(x + 20, y + 38), 11);
}

TEST_F(Toolkit, AltLetterKeys) {
  // An Alt key is a NUL followed by the scan code. The explicit length 2 is needed because a plain
  // C string would end at the NUL.
  EXPECT_EQ(AltKey('F'), std::string("\0\x21", 2));
  EXPECT_EQ(AltLetterScanCode('A'), 0x1E);
  EXPECT_EQ(AltLetterScanCode('Z'), 0x2C);
  EXPECT_EQ(AltLetterScanCode('T'), 0x14);
  Start("key Alt+F\ntype f\n");
  control::RunProgram([] {
    std::string k;
    WaitKey(k);
    EXPECT_EQ(k, AltKey('F'));
    WaitKey(k);
    EXPECT_EQ(UpperKey(k), "F");
    control::EndProgram(0);
  });
}

// Polls the way a waiting loop does until a key comes.
std::string PollUntilKey() {
  // The number of polls is limited so that a key that never arrives gives an empty string and a
  // failed check, not an endless loop.
  for (int i = 0; i < 20; ++i) {
    std::string k = input::PollKey();
    if (!k.empty()) return k;
  }
  return "";
}

TEST_F(Toolkit, WaitKeyDiscardsTypedAheadKeys) {
  Start("ahead xy\ntype z\n");
  control::RunProgram([] {
    EXPECT_EQ(input::PollKey(), "");
    EXPECT_EQ(PollUntilKey(), "x");  // "y" now waits in the buffer
    std::string k;
    WaitKey(k);
    // "y" was still waiting when WaitKey began, so getting "z" shows that the buffer was emptied
    // first.
    EXPECT_EQ(k, "z");
    control::EndProgram(0);
  });
}

TEST_F(Toolkit, WaitKeyOrClickNeedsAFreshPress) {
  struct Case {
    const char* script;
    bool mouse;
    std::string expected;
  };
  const Case cases[] = {
      // Held when the wait starts: the key wins, the held button does not count.
      {"down left\ntype a\n", true, "a"},
      {"down left\nup left\nclick 10 10\n", true, "\r"},
      {"click 10 10 right\n", true, "\r"},
      {"click 10 10 middle\n", true, "\r"},
      {"click 10 10\ntype q\n", false, "q"},
  };
  for (const Case& c : cases) {
    // Starting again for each case brings in its script and its mouse setting, so a button held in
    // one case does not carry into the next.
    Start(c.script, c.mouse);
    EXPECT_EQ(mousePresent, c.mouse ? 1 : 0);
    control::RunProgram([] {
      WaitKeyOrClick();
      control::EndProgram(0);
    });
    // A click is reported as Enter, "\r", whichever of the three buttons was pressed. The answer
    // is left in the global key, which is still readable after the program has ended.
    EXPECT_EQ(key, c.expected) << c.script;
  }
}

TEST_F(Toolkit, WaitKeyOrClickTakesAKeyTypedBefore) {
  Start("ahead jk\ntype n\n");
  control::RunProgram([] {
    EXPECT_EQ(input::PollKey(), "");
    EXPECT_EQ(PollUntilKey(), "j");  // "k" now waits in the buffer
    WaitKeyOrClick();
    // Unlike WaitKey, this wait accepts a key already in the buffer, so "k" is returned and the
    // later "n" is not needed.
    EXPECT_EQ(key, "k");
    control::EndProgram(0);
  });
}

}  // namespace
