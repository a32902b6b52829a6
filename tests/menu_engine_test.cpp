// The menu engine in-process on headless scripts: the choice it returns in
// menuFlags, by keyboard alone and by mouse, and the enabling rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "core/state.h"
#include "database/database.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"

namespace {

using Cell = std::pair<int, int>;
const Cell kNone = {-1, -1};

struct MenuState {
  int records = 100;
  int today = 0;
  int documentation = 0;
  bool mouse = false;
};

class MenuEngine : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    drive_ = "/tmp/menu_engine_test_c_" + std::to_string(getpid());
    mkdir(drive_.c_str(), 0755);
    setenv("SCALEPAD_DRIVE_C", drive_.c_str(), 1);
    drives::Reload();
    dos::SetCurrentDrive(2);
  }
  void TearDown() override {
    rmdir(drive_.c_str());
    testing_support::ResetProgramState();
  }

  // Runs the engine on the script; the cell chosen, or kNone when the engine
  // did not return (the script ended or the program was ended).
  Cell Run(const std::string& script, const MenuState& setup = MenuState()) {
    StartOnScript(script, {.mouse = setup.mouse, .program = "TEST.EXE"});
    testing_support::ResetProgramState();
    DetectMouse();
    Prepare(setup);
    bool returned = false;
    status_ = control::RunProgram([&] {
      RunMenuEngine();
      returned = true;
      control::EndProgram(0);
    });
    if (!returned) return kNone;
    std::vector<Cell> chosen;
    for (int m = 0; m < 5; ++m)
      for (int i = 0; i <= 20; ++i)
        if (menuFlags[m][i] != 0) chosen.push_back({m, i});
    EXPECT_EQ(chosen.size(), 1u);
    return chosen.empty() ? kNone : chosen[0];
  }
  void Prepare(const MenuState& setup) {
    FillMenuTexts();
    for (auto& menu : menuFlags) menu.fill(1);
    recordCount = setup.records;
    todayRecorded = setup.today;
    documentationOnly = setup.documentation;
    ApplyDisablingRules();
  }
  std::vector<int> Screen() const {
    std::vector<int> pixels;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(vga::GetPixel(x, y));
    return pixels;
  }
  std::string drive_;
  int status_ = -1;
};

TEST_F(MenuEngine, EntryShowsHelpOpenWithItemOneHighlighted) {
  EXPECT_EQ(Run("key Enter\n"), Cell(4, 1));
  // Help starts at column 24: item 1 white on black, item 2 black on white,
  // its title white on black.
  EXPECT_EQ(vga::GetPixel(8 * 23 + 2, 90), 0);
  EXPECT_EQ(vga::GetPixel(8 * 23 + 2, 106), 15);
  EXPECT_EQ(vga::GetPixel(8 * 23 + 2, 70), 0);
  EXPECT_EQ(vga::GetPixel(8 * 6 + 2, 70), 15);  // Weights' title is not open
  EXPECT_EQ(vga::Palette(8), 56);
  EXPECT_EQ(vga::Palette(6), 35);
  EXPECT_TRUE(vga::DisplayEnabled());
}

TEST_F(MenuEngine, KeyboardNavigation) {
  struct Case {
    const char* script;
    Cell expected;
  };
  const Case cases[] = {
      {"key Down\nkey Down\nkey Enter\n", {4, 3}},
      {"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", {4, 7}},
      // Down on the last item wraps to the first, Up on the first to the last.
      {"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", {4, 1}},
      {"key Up\nkey Enter\n", {4, 7}},
      {"key Right\nkey Enter\n", {1, 1}},            // Right on Help opens File
      {"key Left\nkey Down\nkey Enter\n", {3, 2}},   // Left on Help opens Graphs
      {"type w\nkey Down\nkey Enter\n", {2, 2}},
      {"key Alt+G\nkey Down\nkey Down\nkey Enter\n", {3, 3}},
      {"type f\ntype f\nkey Down\nkey Enter\n", {1, 2}},  // "f" again keeps File as it is
      {"type t\n", {1, 0}},
      {"key Alt+D\n", {2, 0}},
      {"type n\n", {3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(MenuEngine, DisabledChoicesOnlyAnimate) {
  MenuState one;
  one.records = 1;
  // Graphs 1 is disabled with one weight: Enter on it does nothing; the
  // sample graph (item 7) stays.
  EXPECT_EQ(Run("type g\nkey Enter\nkey Up\nkey Enter\n", one), Cell(3, 7));
  // "Display Graph" is disabled, "Today's Weight" not yet.
  EXPECT_EQ(Run("type d\ntype t\n", one), Cell(1, 0));
  MenuState today;
  today.today = 1;
  EXPECT_EQ(Run("type t\nkey Alt+T\ntype w\nkey Enter\nkey Down\nkey Enter\n", today), Cell(2, 2));
}

TEST_F(MenuEngine, DocumentationModeLeavesHelpFileExitAndControlMenu) {
  MenuState doc;
  doc.documentation = 1;
  EXPECT_EQ(Run("type t\ntype d\ntype n\ntype w\nkey Enter\ntype g\nkey Enter\ntype f\nkey Enter\n"
                "key Down\nkey Down\nkey Down\nkey Enter\n",
                doc),
            Cell(1, 4));
  // Every Graphs item is off, the sample graph too; Help still works.
  EXPECT_EQ(Run("type g\nkey Up\nkey Enter\nkey Right\nkey Down\nkey Down\nkey Enter\n", doc),
            Cell(4, 3));
}

TEST_F(MenuEngine, EscEndsTheProgramAtOnce) {
  EXPECT_EQ(Run("key Down\nkey Esc\nkey Enter\n"), kNone);
  EXPECT_EQ(status_, 0);  // a normal end, not the script running out
}

TEST_F(MenuEngine, InstructionsPanelWaitsForAKeyAndRestoresTheScreen) {
  MenuState mouse;
  mouse.mouse = true;
  EXPECT_EQ(Run("key Down\nkey Enter\n", mouse), Cell(4, 2));
  const std::vector<int> plain = Screen();
  // The click does not close the panel; the first Enter does.
  EXPECT_EQ(Run("key F1\nclick 320 84\nkey Enter\nkey Down\nkey Enter\n", mouse), Cell(4, 2));
  EXPECT_EQ(Screen(), plain);
  // From the keyboard alone the first key after F1 closes the panel.
  EXPECT_EQ(Run("key F1\nkey Enter\nkey Down\nkey Enter\n"), Cell(4, 2));
  EXPECT_EQ(Screen(), plain);
}

TEST_F(MenuEngine, MouseChoices) {
  struct Case {
    const char* script;
    Cell expected;
  };
  const Case cases[] = {
      {"click 150 70\nclick 150 120\n", {3, 3}},            // Graphs title, then item 3
      {"click 20 70\nclick 20 120\n", {1, 3}},              // File title, then item 3
      {"click 5 5\nclick 60 24\n", {0, 0}},                 // control menu, its exit
      {"click 160 40\n", {1, 0}},                           // Today's Weight button
      {"click 300 40\n", {2, 0}},
      {"click 460 40\n", {3, 0}},
      // Enter level with item 3 but left of the box selects item 3.
      {"move 20 122\nkey Enter\n", {4, 3}},
      // Holding the button while a menu opens selects nothing under the
      // pointer; a fresh click does.
      {"move 150 70\ndown left\nwait 1\nup left\nclick 150 104\n", {3, 2}},
      // A click beside the open box closes it; Enter then has no menu.
      {"click 600 300\nkey Enter\ntype h\nkey Down\nkey Enter\n", {4, 2}},
  };
  MenuState mouse;
  mouse.mouse = true;
  for (const Case& c : cases) EXPECT_EQ(Run(c.script, mouse), c.expected) << c.script;
}

TEST_F(MenuEngine, EnablingTable) {
  struct Case {
    int records;
    std::vector<Cell> disabled;
  };
  const Case cases[] = {
      {9, {{3, 2}, {3, 3}, {3, 4}}},
      {2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
      {1, {{2, 0}, {3, 0}, {2, 2}, {2, 7}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
      {0, {{2, 0}, {3, 0}, {2, 2}, {2, 3}, {2, 7}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
      {90, {}},
  };
  for (const Case& c : cases) {
    MenuState s;
    s.records = c.records;
    Prepare(s);
    std::vector<Cell> disabled;
    for (int m = 0; m < 5; ++m)
      for (int i = 0; i <= 7; ++i)
        if (menuFlags[m][i] == 0) disabled.push_back({m, i});
    EXPECT_EQ(disabled, [&] {
      std::vector<Cell> v = c.disabled;
      std::sort(v.begin(), v.end());
      return v;
    }()) << c.records << " weights";
  }
  // From another drive than C: the database toggle is disabled.
  dos::SetCurrentDrive(0);
  Prepare(MenuState());
  EXPECT_EQ(menuFlags[1][1], 0);
  EXPECT_EQ(menuFlags[1][2], 1);
}

}  // namespace
