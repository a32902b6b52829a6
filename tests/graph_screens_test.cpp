// The graph screens run in-process on the headless adapter, over a database
// in a temporary drive C: the daily graphs, the single graph, the sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "platform/video/bios_text.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::DatabaseBytes;

// The tests call the screens directly in this process. Start has to run before any screen is
// shown: it writes the database and the key script, starts the headless adapter and loads the
// records. Results are read back as character cells, pixels and the engine's globals.
class GraphScreens : public ::testing::Test {
 protected:
  // `weights` on consecutive days from 03-01-1996; 0 is the no-weight mark.
  void Start(const std::vector<int>& weights, const std::string& script, int goal = 150) {
    std::vector<std::pair<std::string, int>> days;
    for (size_t i = 0; i < weights.size(); ++i) {
      int day = 1 + static_cast<int>(i);
      // Each month gets thirty days, so index 29 becomes 03-30 and index 30 becomes 04-01, with
      // 03-31 skipped. The dates stay real up to 300 weights; after that the month would pass 12.
      int month = 3 + (day - 1) / 30;
      day = (day - 1) % 30 + 1;
      char date[32];
      std::snprintf(date, sizeof date, "%02d-%02d-1996", month, day);
      days.push_back({date, weights[i]});
    }
    testing_support::WriteFile(dir_.path() + "/SCALEPAD.DTA", DatabaseBytes(goal, "Tester", days));
    testing_support::WriteFile(dir_.path() + "/script.txt", script);
    testing_support::StartHeadless({.script = dir_.path() + "/script.txt",
                                    .settings = {{"SCALEPAD_DRIVE_C", dir_.path()}, {"SCALEPAD_DRIVE_A", ""}}});
    // Drive numbers count from 0 for A, so 2 is C. LoadDatabase is given no path, so the current
    // drive and folder are set before it runs.
    dos::SetCurrentDrive(2);
    dos::ChangeDirectory("C:\\");
    testing_support::ResetProgramState();
    InitGraphicsScreen();
    LoadDatabase();
  }
  // The program state is global and outlives a test, so it is reset here for the next one. Files
  // are closed while the temporary folder still exists, because dir_ is destroyed only after
  // TearDown.
  void TearDown() override {
    dos::CloseAll();
    testing_support::ResetProgramState();
  }
  testing_support::TempDir dir_;
};

// Rows and columns count from 1. Reading stops at column 80, so the result can be shorter than
// `length`; a negative character code becomes '?'.
std::string Text(int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length && c <= 80; ++c) {
    int code = bios::ReadCharacter(row, c);
    s += code < 0 ? '?' : static_cast<char>(code);
  }
  return s;
}
bool RowShows(int row, const std::string& text) { return Text(row, 1, 80).find(text) != std::string::npos; }

TEST_F(GraphScreens, SampleGraph) {
  Start({180, 179}, "key Esc\n");
  ShowSampleGraph();
  EXPECT_EQ(sampleMode, 0);
  // Start stored a goal of 150, so a bottom of 190 can only come from the sample's own data.
  EXPECT_EQ(scaleBottom, 190);
  EXPECT_TRUE(RowShows(2, "Example's Weights"));
  EXPECT_EQ(Text(29, 7, 8), "12-12-96");
  EXPECT_EQ(Text(29, 32, 8), "12-31-96");
  // The right panel covers the last ten days, 12-22 to 12-31 with both ends counted, while the
  // left one starts at 12-12.
  EXPECT_EQ(Text(29, 43, 8), "12-22-96");
  EXPECT_EQ(Text(29, 68, 8), "12-31-96");
  EXPECT_EQ(Text(5, 16, 13), "All Scalepads");
  EXPECT_EQ(Text(5, 51, 18), "Last Ten Scalepads");
  EXPECT_EQ(Text(8, 3, 3), "  0");
  EXPECT_EQ(Text(27, 2, 4), " -10");
  // Slopes -0.36 and -0.303 pounds a day; 3 and 3 pounds to go to 190.
  EXPECT_EQ(Text(6, 10, 25), " wt change = -2.53 lbs/wk");
  EXPECT_EQ(Text(6, 47, 25), " wt change = -2.13 lbs/wk");
  // The fraction of a day is dropped, not rounded: 3 / 0.36 is about 8.3 and gives 8, and 3 /
  // 0.303 is about 9.9 and gives 9.
  EXPECT_EQ(Text(7, 9, 27), "8 more days to weight goal!");
  EXPECT_EQ(Text(7, 46, 27), "9 more days to weight goal!");
  EXPECT_TRUE(RowShows(30, "\"W\" to show actual weights, any other key to exit"));
}

// Nine is one weight short of what the right panel needs. The left panel is still drawn with its
// dates, while the end of the right panel's date row stays blank.
TEST_F(GraphScreens, NineWeightsShowTheInsufficientDataBox) {
  Start({190, 189, 189, 188, 187, 187, 186, 185, 185}, "key Esc\n");
  ShowDailyGraphs();
  EXPECT_TRUE(RowShows(15, "Insufficient Data!!"));
  EXPECT_TRUE(RowShows(21, "\"load the 'Example' database\""));
  EXPECT_EQ(Text(29, 7, 8), "03-01-96");
  EXPECT_EQ(Text(29, 32, 8), "03-09-96");
  EXPECT_EQ(Text(29, 60, 21), std::string(21, ' '));
}

// With exactly ten weights the last ten are all of them, so the right panel must repeat the left
// one pixel for pixel, 290 pixels further on.
TEST_F(GraphScreens, TenWeightsDrawBothPanelsAlike) {
  Start({190, 189, 191, 188, 187, 189, 186, 185, 185, 184}, "key Esc\n");
  ShowDailyGraphs();
  EXPECT_EQ(Text(29, 43, 8), Text(29, 7, 8));
  EXPECT_EQ(Text(29, 68, 8), "03-10-96");
  int differences = 0;
  for (int y = 112; y <= 441; ++y)
    for (int x = 44; x <= 311; ++x) differences += vga::GetPixel(x, y) != vga::GetPixel(x + 290, y);
  EXPECT_EQ(differences, 0);
  // A point's box is drawn in 15 one pixel out from its center. Adding 0.5 before the cast rounds
  // to the pixel row that the engine uses.
  EXPECT_EQ(vga::GetPixel(45, static_cast<int>(GraphY(190) + 0.5f) - 1), 15);
}

TEST_F(GraphScreens, WRelabelsOverAllWeightsAndTheChoiceHolds) {
  std::vector<int> w(40, 180);
  // Integer division lowers the weight by a pound every four records, from 180 down to 171, so the
  // goal of 150 stays the bottom of the scale.
  for (int i = 0; i < 40; ++i) w[i] = 180 - i / 4;
  w[24] = 199;  // the highest, outside the last ten
  // Each screen takes its keys up to and including its own Esc: W and Esc for the first graph, w
  // and Esc for the second, a lone Esc for the third.
  Start(w, "type W\nkey Esc\ntype w\nkey Esc\nkey Esc\n");
  ShowDailyGraphs();  // W, then leave
  EXPECT_EQ(showActual, 1);
  // The peak at index 24 lies outside indexes 30 to 39, so 199 shows that the new labels use the
  // full range and not just that of the last ten.
  EXPECT_EQ(Text(8, 3, 3), "199");
  EXPECT_EQ(Text(27, 2, 4), " 150");
  EXPECT_TRUE(RowShows(30, "\"W\" to show weight lost, or any other key to exit"));
  // The next graph starts in actual weights; W goes back to weight lost.
  ShowAllWeights();
  EXPECT_EQ(showActual, 0);
  EXPECT_EQ(Text(8, 3, 3), "  0");
  // Weight lost at the bottom of the scale is 150 - 199 = -49.
  EXPECT_EQ(Text(27, 2, 4), " -49");
  EXPECT_TRUE(RowShows(5, "All of your Weights"));
  // A last-N graph keeps the setting.
  ShowLastWeights(10);
  EXPECT_EQ(Text(5, 33, 17), "Last 10 Scalepads");
  EXPECT_EQ(Text(8, 3, 3), "  0");
}

TEST_F(GraphScreens, LastNTitlesAndTooFewWeights) {
  std::vector<int> w(90);
  for (int i = 0; i < 90; ++i) w[i] = 250 - i;
  Start(w, "key Esc\nkey Esc\nkey Esc\n");
  for (int n : {10, 30, 90}) {
    ShowLastWeights(n);
    std::string title = "Last " + std::to_string(n) + " Scalepads";
    // Titles are centered on column 41: "Last 10 Scalepads" has 17 characters, 17 / 2 is 8, and so
    // it starts in column 33.
    EXPECT_EQ(Text(5, 41 - static_cast<int>(title.size()) / 2, static_cast<int>(title.size())), title);
    EXPECT_EQ(recordCount, n);
    // Records count from 1, so the last 10 of 90 start at 81.
    EXPECT_EQ(graphStartIndex, 91 - n);
  }
  // The previous graph is wiped first, so a lit corner pixel could only come from the next call.
  // Asking for 91 of 90 weights must draw no frame and wait for no key, as the script has none
  // left.
  vga::ClearGraphics(0);
  ShowLastWeights(91);
  EXPECT_EQ(vga::GetPixel(45, 88), 0);
}

// The first Esc leaves the graph and the second answers the message that follows it.
TEST_F(GraphScreens, TwoPointsGiveTheDetailedGraphMessage) {
  Start({190, 188}, "key Esc\nkey Esc\n");
  ShowDailyGraphs();
  EXPECT_TRUE(RowShows(13, "You will get a much more detailed graph when you enter more data!"));
  EXPECT_TRUE(RowShows(22, "press any key to continue"));
}

TEST_F(GraphScreens, OnePointAfterTheNoWeightMark) {
  // Two records, the last one today's no-weight mark: a single point at the
  // panel's left edge, no trend, then the detailed-graph message.
  Start({190, 0}, "key Esc\nkey Esc\n", 180);
  ShowDailyGraphs();
  EXPECT_TRUE(RowShows(13, "You will get a much more detailed graph when you enter more data!"));
  // The trailing mark is dropped from the count, leaving one record. First and last day are then
  // the same, which makes the span 0.
  EXPECT_EQ(daySpan, 0);
  EXPECT_EQ(recordCount, 1);
}

TEST_F(GraphScreens, BlankDatesDoNotBreakTheGraph) {
  Start({190, 189, 185}, "key Esc\n");
  // Damage the dates: every weight record starts with ten blanks.
  for (int r = 4; r <= 6; ++r) WriteRecord(r, "          " + ReadRecord(r).substr(10));
  // The records are read again so that the graph works from the damaged dates and not from those
  // Start loaded.
  LoadDatabase();
  ShowDailyGraphs();
  EXPECT_EQ(Text(29, 7, 8), "        ");
  EXPECT_TRUE(RowShows(15, "Insufficient Data!!"));
  // Blank dates leave no span of days to fit a trend over, so no rate is shown, and the last
  // weight's point falls on the left edge at x 45.
  EXPECT_FALSE(RowShows(6, "wt change"));
  EXPECT_EQ(vga::GetPixel(45, static_cast<int>(GraphY(185) + 0.5f) + 1), 15);
}

}  // namespace

namespace {

// The real program's "G" start with a database of one weight and today's
// no-weight mark: one point, the box, the message, a normal end.
TEST(GraphScreensProgram, GraphModeWithOneWeightAndTheMark) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "SCALEPAD.DTA",
                             DatabaseBytes(180, "Tester", {{"11-19-1996", 190}, {"11-20-1996", 0}}));
  testing_support::ProgramRun run;
  run.arguments = {"G"};
  run.drives['C'] = dir.path();
  run.workingDirectory = dir.path();
  // The clock matches the date of the second record, which makes its 0 today's mark.
  run.date = "11-20-1996";
  run.snapshots = dir / "snap";
  testing_support::MakeDirectories(run.snapshots);
  run.script = "snapshot graph\nkey Esc\nsnapshot message\nkey Esc\n";
  auto result = testing_support::RunHeadless(run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  auto graph = testing_support::SnapshotText(run.snapshots, "graph");
  // The snapshot's rows and columns count from 0, so graph[28] is screen row 29 and substr(6, 8)
  // starts in column 7.
  ASSERT_EQ(graph.size(), 30u);
  EXPECT_NE(graph[1].find("Tester's Weights"), std::string::npos);
  EXPECT_NE(graph[14].find("Insufficient Data!!"), std::string::npos);
  EXPECT_EQ(graph[28].substr(6, 8), "11-19-96");
  // The end date is that of the last real weight, not of the mark on 11-20.
  EXPECT_EQ(graph[28].substr(31, 8), "11-19-96");
  EXPECT_EQ(graph[5].find("wt change"), std::string::npos);
  // The message belongs to the next screen, so its prompt must not be there before the first Esc.
  EXPECT_EQ(graph[29].find("press"), std::string::npos);
  EXPECT_TRUE(testing_support::SnapshotShows(run.snapshots, "message",
                                             "You will get a much more detailed graph when you enter more data!"));
}

}  // namespace

namespace {

// "P" on the daily graphs hands over to printing; without the print program
// installed that ends in its message.
TEST(GraphScreensProgram, PrintKeyHandsOver) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "SCALEPAD.DTA",
                             DatabaseBytes(150, "Tester", {{"11-17-1996", 190}, {"11-18-1996", 189},
                                                           {"11-19-1996", 187}}));
  testing_support::ProgramRun run;
  run.arguments = {"G"};
  run.drives['C'] = dir.path();
  run.workingDirectory = dir.path();
  run.date = "11-20-1996";
  run.snapshots = dir / "snap";
  testing_support::MakeDirectories(run.snapshots);
  run.script = "type p\nsnapshot printer\n";
  auto result = testing_support::RunHeadless(run);
  EXPECT_EQ(result.status, 3) << result.standardError;  // waiting on the message when the script ends
  EXPECT_TRUE(testing_support::SnapshotShows(run.snapshots, "printer", "cannot find the printer driver!"));
}

}  // namespace
