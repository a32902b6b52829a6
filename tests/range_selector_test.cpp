// The range selector run in-process over a six-weight database: the moves of
// both lines, Enter at once, and the instruction page over the graph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "graphs/range_selector.h"
#include "platform/video/bios_text.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/panels.h"
#include "tests/support/run_program.h"

namespace {

// Six weights on 03-01-1996 .. 03-06-1996: x = 45, 156, 267, 378, 489, 600.
const std::vector<int> kWeights = {190, 186, 188, 184, 185, 182};
// Indexed by point number from 1, like selectLeft and selectRight; slot 0 is only padding. The
// points are 111 pixels apart, so point 3 is at 45 + 2 * 111 = 267.
const int kX[] = {0, 45, 156, 267, 378, 489, 600};

// Each test gets its own temporary directory, which serves as drive C and holds the database, the
// script and the snapshots.
class RangeSelector : public ::testing::Test {
 protected:
  // The files are written before StartHeadless is given their paths, and the drive and directory
  // are set before any database is loaded. The script is consumed later, by the selector the test
  // calls.
  void Start(const std::string& script) {
    std::vector<std::pair<std::string, int>> days;
    // The "03-0" prefix yields valid dates for up to nine weights.
    for (size_t i = 0; i < kWeights.size(); ++i)
      days.push_back({"03-0" + std::to_string(i + 1) + "-1996", kWeights[i]});
    testing_support::WriteFile(dir_.path() + "/SCALEPAD.DTA",
                               testing_support::DatabaseBytes(150, "Tester", days));
    testing_support::WriteFile(dir_.path() + "/script.txt", script);
    testing_support::MakeDirectories(dir_.path() + "/snap");
    testing_support::StartHeadless({.script = dir_.path() + "/script.txt",
                                    .snapshots = dir_.path() + "/snap",
                                    .settings = {{"SCALEPAD_DRIVE_C", dir_.path()}, {"SCALEPAD_DRIVE_A", ""}}});
    dos::SetCurrentDrive(2);
    dos::ChangeDirectory("C:\\");
    testing_support::ResetProgramState();
    InitGraphicsScreen();
  }
  void TearDown() override {
    dos::CloseAll();
    // The environment belongs to the whole process, so the setting would otherwise carry over to
    // later tests.
    unsetenv("SCALEPAD_SNAPSHOTS");
  }
  // The name is the word after "snapshot" in the script, and kind is the extension: "txt" for the
  // screen's text, "png" for its picture.
  std::string Snapshot(const std::string& name, const std::string& kind) {
    return testing_support::ReadFile(dir_.path() + "/snap/" + name + "." + kind);
  }
  testing_support::TempDir dir_;
};

std::string Text(int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) {
    // A negative code means no character could be read. It becomes "?", which keeps the string at
    // its full length and shows up in a failed comparison.
    int code = bios::ReadCharacter(row, c);
    s += code < 0 ? '?' : static_cast<char>(code);
  }
  return s;
}

// Takes a point number from 1, hence the - 1 into kWeights. Adding 0.5 before the cast rounds to
// the nearest pixel row.
int Y(int index) { return static_cast<int>(GraphY(static_cast<float>(kWeights[index - 1])) + 0.5f); }

// A point's box: its corners, which the segments do not touch.
void ExpectBox(int index, int colour) {
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) EXPECT_EQ(vga::GetPixel(kX[index] + dx, Y(index) + dy), colour) << "point " << index;
}

// The column x from y 120 to 421, apart from the rows a point or segment may cross.
void ExpectColumn(int x, int colour) {
  for (int y = 120; y <= 421; ++y) {
    // Point 1 is the heaviest at 190 and point 6 the lightest at 182, so their rows, with three
    // pixels to spare, enclose the whole curve.
    if (y >= Y(1) - 3 && y <= Y(6) + 3) continue;
    ASSERT_EQ(vga::GetPixel(x, y), colour) << "x " << x << " y " << y;
  }
}

TEST_F(RangeSelector, EnterAtOnceGraphsEverythingOnItsOwnScale) {
  Start("key Enter\nkey Esc\n");
  // ShowSelectedRange gets its records loaded beforehand; the other tests call SelectRange
  // straight after Start.
  LoadDatabase();
  ShowSelectedRange();
  EXPECT_EQ(graphStartIndex, 1);
  EXPECT_EQ(recordCount, 6);
  EXPECT_EQ(Text(5, 31, 20), "  Selected Weights  ");
  // The scale runs from the lowest to the highest of the six weights, 182 to 190.
  EXPECT_EQ(scaleBottom, 182);
  EXPECT_EQ(scaleTop, 190);
  EXPECT_EQ(Text(29, 7, 8), "03-01-96");
  EXPECT_EQ(Text(29, 68, 8), "03-06-96");
  EXPECT_EQ(Text(6, 29, 11), " wt change ");
  EXPECT_EQ(Text(7, 1, 80).find("more day"), std::string::npos);
}

TEST_F(RangeSelector, StartScreenAndLeftLineOneStepRight) {
  Start("snapshot start\nkey Right\nkey Enter\n");
  SelectRange();
  // The start: both lines three pixels wide, the hint on its teal band.
  std::string start = Snapshot("start", "txt");
  EXPECT_NE(start.find("   Press \"F1\" for Instructions\n"), std::string::npos);
  EXPECT_NE(start.find("begin date = 03-01-96"), std::string::npos);
  EXPECT_NE(start.find("end date = 03-06-96"), std::string::npos);
  EXPECT_NE(start.find("points = 6"), std::string::npos);

  EXPECT_EQ(selectLeft, 2);
  EXPECT_EQ(selectRight, 6);
  EXPECT_EQ(graphStartIndex, 2);
  // Points 2 to 6 remain, 6 - 2 + 1 = 5. After the selector, recordCount holds the size of the
  // range and not of the database.
  EXPECT_EQ(recordCount, 5);
  EXPECT_EQ(graphTitle, "  Selected Weights  ");
  EXPECT_EQ(embeddedGraph, 0);
  ExpectBox(1, 3);  // left outside: dim
  ExpectBox(2, 15);
  for (int x : {44, 45, 46}) ExpectColumn(x, 3);  // the border where the thick line stood
  ExpectColumn(156, 13);
  for (int x : {599, 600, 601}) ExpectColumn(x, 13);
  EXPECT_EQ(Text(7, 21, 8), "03-02-96");
  EXPECT_EQ(Text(7, 34, 14), "  points = 5  ");
  EXPECT_EQ(vga::GetPixel(300, 461), 0);  // the hint's band is gone
  EXPECT_EQ(Text(30, 26, 32), std::string(32, ' '));
}

TEST_F(RangeSelector, LeftLineThereAndBack) {
  // The line goes from point 1 to 2 to 3, and the typed 4, acting as the left arrow, brings it
  // back to 2.
  Start("key Right\nkey Right\ntype 4\nkey Enter\n");
  SelectRange();
  EXPECT_EQ(selectLeft, 2);
  ExpectBox(1, 3);
  ExpectBox(2, 4);  // teal on the way out, white again on the way back
  ExpectBox(3, 4);
  for (int x : {44, 45, 46}) ExpectColumn(x, 3);
  ExpectColumn(156, 13);
  // A column inside the graph returns to colour 2 once the line has left it, whereas the border at
  // x 44 to 46 returns to 3.
  ExpectColumn(267, 2);
  EXPECT_EQ(Text(7, 21, 8), "03-02-96");
  EXPECT_EQ(Text(7, 34, 14), "  points = 5  ");
}

TEST_F(RangeSelector, LeftLineBackToTheEdgeIsThickAgain) {
  // The second Left finds the line already at point 1 and must change nothing.
  Start("key Right\nkey Left\nkey Left\nkey Enter\n");
  SelectRange();
  EXPECT_EQ(selectLeft, 1);
  for (int x : {44, 45, 46}) ExpectColumn(x, 13);
  ExpectColumn(156, 2);
  EXPECT_EQ(Text(7, 21, 8), "03-01-96");
  EXPECT_EQ(Text(7, 34, 14), "  points = 6  ");
}

TEST_F(RangeSelector, RightLineStopsBesideTheLeftLine) {
  // Lower-case r and l, "4" and "6" as the arrows; the fifth step left and
  // the left line's step right are refused.
  Start("type r\ntype 44444\ntype l\ntype 6\nkey Enter\n");
  SelectRange();
  EXPECT_EQ(selectLeft, 1);
  // Four steps take the right line from 6 to 2. A fifth would put it on the left line at 1, and
  // the left line's own step would put it on 2, so the range never shrinks below two points.
  EXPECT_EQ(selectRight, 2);
  for (int i = 3; i <= 6; ++i) ExpectBox(i, 3);
  ExpectColumn(156, 13);
  for (int x : {599, 600, 601}) ExpectColumn(x, 3);
  for (int x : {378, 489}) ExpectColumn(x, 2);
  EXPECT_EQ(Text(7, 67, 8), "03-02-96");
  EXPECT_EQ(Text(7, 34, 14), "  points = 2  ");
}

TEST_F(RangeSelector, RightLineOutAndBackRestoresTheThickLine) {
  // The left line is the active one at the start, so R has to come before the arrows.
  Start("type R\nkey Left\nkey Right\nkey Enter\n");
  SelectRange();
  EXPECT_EQ(selectRight, 6);
  // Point 5 keeps colour 4 after the line has stood on it and moved back out to 6.
  ExpectBox(5, 4);
  for (int x : {599, 600, 601}) ExpectColumn(x, 13);
  ExpectColumn(489, 2);
  EXPECT_EQ(Text(7, 67, 8), "03-06-96");
}

TEST_F(RangeSelector, InstructionPageLeavesTheScreenAsItWas) {
  Start("snapshot before\nkey F1\nsnapshot help\nkey Esc\nsnapshot after\nkey Right\nsnapshot moved\n"
        "key F1\nkey Esc\nsnapshot moved2\nkey Enter\n");
  SelectRange();
  std::string help = Snapshot("help", "txt");
  EXPECT_NE(help.find("Instructions for Selecting Points to Display"), std::string::npos);
  EXPECT_NE(help.find("\"R\" key selects right line"), std::string::npos);
  EXPECT_NE(help.find("press any key to continue"), std::string::npos);
  // The band stays after the page; every pixel comes back.
  EXPECT_EQ(Snapshot("before", "png"), Snapshot("after", "png"));
  // The text is compared as well as the picture, so the page must also put back the character
  // cells it covered.
  EXPECT_EQ(Snapshot("before", "txt"), Snapshot("after", "txt"));
  EXPECT_EQ(Snapshot("moved", "png"), Snapshot("moved2", "png"));
  // Shows that the pictures do differ when a line moves; without this the equalities above would
  // prove little.
  EXPECT_NE(Snapshot("before", "png"), Snapshot("moved", "png"));
  // Only the single Right moved the line: F1 and the Esc that closes the page neither move it nor
  // end the selection.
  EXPECT_EQ(selectLeft, 2);
}

}  // namespace
