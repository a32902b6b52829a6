// The underscore field, the button choices and the file probe, driven by
// headless scripts in-process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "core/prompts.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Runs the prompts in-process on scripted keys and clicks, then reads the outcome from the return
// value, the global key, the text cells and the pixels. Each scripted run goes through Start,
// which installs the script and resets the state, and then calls the prompt inside
// control::RunProgram, where EndProgram hands control back to the checks. The screen is read only
// after that, so the checks see what the prompt left behind. The file probe tests need no script:
// they point drive C at a temporary directory and count calls to the DOS error handler.
class Prompts : public testing_support::HeadlessTest {
 protected:
  void Start(const std::string& script, bool mouse = true) {
    StartOnScript(script, {.mouse = mouse, .program = "TEST.EXE"});
    testing_support::ResetProgramState();
    DetectMouse();
    NewPanelScreen();
    DisplayOn();
  }
};

// Reads exactly length cells, so the underscores of unfilled places are part of the result: "15"
// in a field of three reads "15_".
std::string FieldText(int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s += static_cast<char>(bios::ReadCharacter(row, c));
  return s;
}

struct FieldCase {
  const char* name;
  const char* script;
  int maxLength;
  unsigned flags;
  // Holds a real key only in the cases with kStartWithKey. There "7" becomes the first character,
  // so typing 5 gives "75", while a space starts the field empty.
  const char* initialKey;
  std::string result;
  // Compared with the global key after the return. When the field finishes by being full this is
  // the last character typed, "3" for "123", and not Enter.
  std::string endKey;
  std::string shown;  // the field's cells afterwards
};

TEST_F(Prompts, EditFieldCases) {
  // In the first case 1, 5 and 0 fill the three places, the 7 is dropped and Backspace removes the
  // 0, leaving "15". In the arrow case Right adds a space after "Jo" and Left deletes the "E",
  // giving "Jo e". Down is ignored in a plain field but ends one begun with kStartWithKey.
  const FieldCase cases[] = {
      {"fourth digit ignored, Backspace", "type 1507\nkey Backspace\nkey Enter\n", 3, kDigitsOnly, "", "15",
       kEnter, "15_"},
      {"empty Enter", "key Enter\n", 3, kDigitsOnly, "", "", kEnter, "___"},
      {"letters ignored in digits mode", "type 1a2\nkey Enter\n", 3, kDigitsOnly, "", "12", kEnter, "12_"},
      {"arrows as Backspace and space", "type Jo\nkey Right\ntype E\nkey Left\ntype e\nkey Enter\n", 6,
       kAnyText, "", "Jo e", kEnter, "Jo e__"},
      {"Esc, Tab and other extended keys ignored", "key Esc\nkey Tab\nkey Down\nkey F1\ntype A\nkey Enter\n",
       4, kAnyText, "", "A", kEnter, "A___"},
      {"Backspace on empty ignored", "key Backspace\ntype 9\nkey Enter\n", 3, kDigitsOnly, "", "9", kEnter,
       "9__"},
      {"initial digit, extended key ends", "type 5\nkey Down\n", 3, kDigitsOnly | kStartWithKey, "7", "75",
       kDown, "75_"},
      {"initial space starts empty", "type 4\nkey Up\n", 3, kDigitsOnly | kStartWithKey, " ", "4", kUp, "4__"},
      {"initial key, Left also ends", "key Left\n", 3, kDigitsOnly | kStartWithKey, "2", "2", kLeft, "2__"},
      {"finish when full", "type 23\n", 3, kDigitsOnly | kStartWithKey | kFinishWhenFull, "1", "123", "3",
       "123"},
  };
  for (const FieldCase& c : cases) {
    Start(c.script);
    // No case expects this text, so a run that ends before EditField returns fails the comparison
    // instead of passing as an empty result.
    std::string result = "<not returned>";
    control::RunProgram([&] {
      result = EditField(12, 30, c.maxLength, 4, 1, c.flags, c.initialKey);
      control::EndProgram(0);
    });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(key, c.endKey) << c.name;
    EXPECT_EQ(FieldText(12, 30, c.maxLength), c.shown) << c.name;
    // Field colours: the first cell is foreground 4 on background 1 only.
    for (int y = 176; y < 192; ++y)
      for (int x = 232; x < 240; ++x) {
        // Rows and columns count from 1 and a cell is 8 by 16 pixels, so row 12, column 30 covers
        // x 232 to 239 and y 176 to 191.
        const int p = vga::GetPixel(x, y);
        ASSERT_TRUE(p == 4 || p == 1) << c.name;
      }
  }
}

struct ChoiceCase {
  const char* name;
  ChoiceInstance instance;
  const char* script;
  std::string result;
  // Whether the hint is still on screen at the end. It is expected after a refused key or a missed
  // click, even when a valid key follows.
  bool hint;
};

TEST_F(Prompts, ChoicePromptByKeyAndClick) {
  // Every case whose first input is refused carries a second one that ends the prompt. The clicks
  // pin the button bounds: x 140 counts as inside Later, while x 139 misses Yes. Letters are
  // accepted in either case and come back as capitals.
  const ChoiceCase cases[] = {
      {"y", ChoiceInstance::DailyQuestion, "type y\n", "Y", false},
      {"n", ChoiceInstance::DailyQuestion, "type n\n", "N", false},
      {"L", ChoiceInstance::DailyQuestion, "type L\n", "L", false},
      {"other key, then y", ChoiceInstance::DailyQuestion, "type x\ntype y\n", "Y", true},
      {"click inside Later", ChoiceInstance::DailyQuestion, "click 140 276\n", "L", false},
      {"click on the edge of Yes", ChoiceInstance::DailyQuestion, "click 139 200\ntype n\n", "N", true},
      {"click just below No", ChoiceInstance::DailyQuestion, "click 200 269\ntype l\n", "L", true},
      {"profile click No", ChoiceInstance::ProfileConfirmation, "click 340 300\n", "N", false},
      {"profile click beside No", ChoiceInstance::ProfileConfirmation, "click 403 280\ntype Y\n", "Y",
       true},
      {"remove click Yes", ChoiceInstance::RemoveMark, "click 236 316\n", "Y", false},
      {"drive e is Esc", ChoiceInstance::DriveChoice, "type e\n", kEsc, false},
      {"drive Esc key", ChoiceInstance::DriveChoice, "key Esc\n", kEsc, false},
      {"drive click B", ChoiceInstance::DriveChoice, "click 300 400\n", "B", false},
      {"drive y refused", ChoiceInstance::DriveChoice, "type y\ntype a\n", "A", true},
  };
  for (const ChoiceCase& c : cases) {
    Start(c.script);
    std::string result = "<not returned>";
    control::RunProgram([&] {
      result = ChoicePrompt(c.instance);
      control::EndProgram(0);
    });
    EXPECT_EQ(result, c.result) << c.name;
    // The hint starts with a blank at its column: "please" follows it.
    const int hintColumn = c.instance == ChoiceInstance::DailyQuestion ? 15
                           : c.instance == ChoiceInstance::DriveChoice ? 14
                                                                        : 18;
    // Comparing with c.hint checks absence as well as presence. For the daily question the "p" is
    // looked for at column 16.
    EXPECT_EQ(bios::ReadCharacter(30, hintColumn + 1) == 'p', c.hint) << c.name;
  }
}

TEST_F(Prompts, ChoicePromptDrawsButtonsUnderlinesAndNudge) {
  Start("type y\n");
  control::RunProgram([] {
    ChoicePrompt(ChoiceInstance::ProfileConfirmation);
    control::EndProgram(0);
  });
  // Buttons at row 18, columns 31 and 44: "Yes" from column 33, " No" nudged
  // 4 pixels left.
  EXPECT_EQ(bios::ReadCharacter(18, 34), 'e');
  EXPECT_EQ(bios::ReadCharacter(18, 35), 's');
  // Column 33 starts at x 256, so the underline of "Y" begins one pixel before its cell. The "N"
  // in column 47 starts at x 368, or 364 after the nudge, and its underline at 363 follows the
  // same pattern.
  for (int x = 255; x <= 263; ++x) EXPECT_EQ(vga::GetPixel(x, 286), 2) << x;
  for (int x = 363; x <= 371; ++x) EXPECT_EQ(vga::GetPixel(x, 286), 2) << x;
  // The nudge moved " No" 4 pixels left: its "o" (column 48, x 376) now
  // starts at x 372.
  const unsigned char* o = bios::Glyph('o');
  // Fourteen rows cover y 272 to 285 and stop just above the underline row, 286. The highest bit
  // of each glyph byte is the leftmost pixel.
  for (int r = 0; r < 14; ++r)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(vga::GetPixel(372 + i, 272 + r), (o[r] & (0x80 >> i)) ? 2 : 6) << r << "," << i;
  // The face around the buttons keeps the standard panel colours.
  EXPECT_EQ(vga::GetPixel(8 * 31 - 8, 16 * 17 - 8), 6);
  // This is x 235, y 272: five pixels left of column 31, level with the top of row 18.
  EXPECT_EQ(vga::GetPixel(8 * 31 - 13, 16 * 17), 2);
}

class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = "/tmp/prompts_probe_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0755);
    std::ofstream(dir_ + "/HERE.TXT") << "x\r\n";
    setenv("SCALEPAD_DRIVE_C", dir_.c_str(), 1);
    setenv("SCALEPAD_DRIVE_A", "", 1);
    // Must follow both setenv calls, so that the drive table is read with the new settings.
    drives::Reload();
    // Drive 2 is C, which lets the test name "here.txt" without a drive letter.
    dos::SetCurrentDrive(2);
    handlerCalls = 0;
    dos::SetErrorHandler([](int) { ++handlerCalls; });
  }
  void TearDown() override {
    dos::CloseAll();
    // rmdir removes only an empty directory, so the file has to go first.
    unlink((dir_ + "/HERE.TXT").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
  // Static so that the handler lambda, which captures nothing, can reach it. It therefore outlives
  // a single test, and SetUp sets it back to zero.
  static inline int handlerCalls = 0;
};

TEST_F(Probe, FileExistsAnswersAndLeavesNoFileOpen) {
  // Asserted, because the later checks that files 1 and 2 are closed would prove nothing if they
  // had never opened.
  ASSERT_TRUE(dos::Open(1, "C:\\HERE.TXT", dos::OpenMode::Random, 15));
  ASSERT_TRUE(dos::Open(2, "C:\\HERE.TXT", dos::OpenMode::Input));
  EXPECT_EQ(FileExists("here.txt"), 1);
  EXPECT_FALSE(dos::IsOpen(1));
  EXPECT_FALSE(dos::IsOpen(2));
  EXPECT_EQ(FileExists("MISSING.DTA"), 0);
  // A missing directory must give the same plain 0 as a missing file, and neither may reach the
  // error handler.
  EXPECT_EQ(FileExists("NOSUCH\\DIR\\X.DTA"), 0);
  EXPECT_FALSE(dos::IsOpen(1));
  EXPECT_EQ(handlerCalls, 0);
}

}  // namespace
