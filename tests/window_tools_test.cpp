// The data tools of the menu in the real window: the table of weights
// edited and saved, then the weights exported as CSV. The same keys run
// headless first; every moment of the window must equal its headless
// snapshot, and both runs must leave the same files.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace std::chrono;

using Days = std::vector<std::pair<std::string, int>>;

// Turns a calendar day into the ten-character month-day-year text the database helpers take: 10
// June 1995 becomes "06-10-1995". Both month and day are zero-padded to two digits, and Csv
// depends on that because it cuts the text at fixed positions. Constructing year_month_day from
// sys_days does the calendar arithmetic, so month ends need no handling here.
std::string DateText(sys_days day) {
  year_month_day d(day);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned(d.month()), unsigned(d.day()), int(d.year()));
  return text;
}

// Serves two purposes: the first day Weights generates and day zero of the offsets in Csv. It has
// to remain a day that has a weight, or the expected CSV would no longer count from the first
// record.
constexpr sys_days kFirst = sys_days(1995y / May / 8);
constexpr sys_days kGap = sys_days(1995y / June / 10);  // the day the user fills in

// 05-08-1995 to 06-15-1995 with three days missing (05-20, 06-01, 06-10):
// 36 weights slowly going down. `filled` adds the gap day of 06-10 at 165.
Days Weights(bool filled) {
  Days list;
  // Counts calendar days, not records: it also advances over the missing days. The weight of a
  // given date is therefore the same whether or not the gap is filled.
  int i = 0;
  for (sys_days day = kFirst; day <= sys_days(1995y / June / 15); day += days{1}, ++i) {
    bool missing = day == sys_days(1995y / May / 20) || day == sys_days(1995y / June / 1) || day == kGap;
    // The gap day is also in `missing`, so the line below skips it and the date is never added
    // twice. Pushing it inside the loop keeps the list in date order.
    if (day == kGap && filled) list.push_back({DateText(day), 165});
    // Drops one pound every three days, with a dip of one more on every fourth day. For 05-09, i =
    // 1 gives 172 - 0 - 1 = 171; for 06-15, i = 38 gives 172 - 12 - 0 = 160, the value the "grid"
    // moment in Steps looks for.
    if (!missing) list.push_back({DateText(day), 172 - i / 3 - (i % 4 == 1)});
  }
  return list;
}

// What the CSV export writes: days since the first weight, and the weight.
std::string Csv(const Days& weights) {
  std::string csv;
  for (const auto& [date, weight] : weights) {
    // Positions 0, 3 and 6 hold month, day and year; std::stoi reads in base 10, so the leading
    // zero of "08" is harmless.
    int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2)), year = std::stoi(date.substr(6));
    // The year is qualified because the local int of the same name hides the chrono type. With a
    // real year in front, the plain ints after it are accepted as month and day.
    sys_days d = sys_days(std::chrono::year(year) / month / day);
    // The first record, 05-08 at 172, gives "0,172"; the filled gap of 06-10 gives "33,165".
    // Missing days leave a jump in the first column.
    csv += std::to_string((d - kFirst).count()) + "," + std::to_string(weight) + "\r\n";
  }
  return csv;
}

// A file of C:\USER, whatever the case of its host name.
std::string UserFile(const std::string& c, const std::string& name) {
  // `name` must be given in upper case, since only the host's name is folded before the
  // comparison. If nothing matches, the returned text names the absent file, so the failing
  // comparison in the test says which one it was.
  for (const auto& entry : fs::directory_iterator(c + "/USER")) {
    std::string host = entry.path().filename().string();
    for (char& ch : host) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (host == name) return ReadFile(entry.path().string());
  }
  return "<no " + name + ">";
}


// The key sequence for the first test, shared by the headless script and the window so that both
// runs get the same input and the same named moments.
std::vector<FlowStep> Steps() {
  std::vector<FlowStep> steps = {
      MomentStep("menu", {"Why SCALEPAD?", kMenuFooter}),
      TypeStep("w"),
      MomentStep("weights", {"Edit the table of weights in your database",
                             "Export your weight table to be read by another program"}),
  };
  // Three Downs, from the first entry of the weights menu to the fourth, the table editor.
  for (int i = 1; i < 4; ++i) steps.push_back(KeyStep("Down"));
  steps.push_back(KeyStep("Enter"));
  steps.push_back(MomentStep("grid", {" Table of Weights for Ann", "06-15-95 160", "06-10-95 ___",
                                      "press the \"F1\" key for instructions"}));
  // Five days down, the empty 06-10; "1", "6", "5" fill the field, which ends by itself.
  for (int i = 0; i < 5; ++i) steps.push_back(KeyStep("Down"));
  // The digits are separate steps so that a moment can be taken after the first one, while the
  // field is still open and its prompt shows the old, empty value.
  steps.push_back(TypeStep("1"));
  steps.push_back(MomentStep("editing", {"weight on 06-10-95 was ___", "please enter the correct weight"}));
  steps.push_back(TypeStep("6"));
  steps.push_back(TypeStep("5"));
  steps.push_back(MomentStep("edited", {"06-10-95 165"}));
  steps.push_back(KeyStep("Esc"));
  steps.push_back(MomentStep("sure", {"Are you sure you want to end this routine?  {Y/N}"}));
  steps.push_back(TypeStep("Y"));
  steps.push_back(MomentStep("permanent", {"Do you want to make the changes permanent?  {Y/N}"}));
  steps.push_back(TypeStep("Y"));
  steps.push_back(MomentStep("saved", {"Why SCALEPAD?", kMenuFooter}));
  steps.push_back(TypeStep("w"));
  // Six Downs this time, to the seventh entry, the export. The edit was saved before this, so the
  // CSV must already contain the new weight.
  for (int i = 1; i < 7; ++i) steps.push_back(KeyStep("Down"));
  steps.push_back(KeyStep("Enter"));
  steps.push_back(MomentStep("export", {"to export in ASCII (*.CSV) format", "to return to the beginning menu"}));
  steps.push_back(TypeStep("c"));
  steps.push_back(MomentStep("exported", {"data has been saved to \"C:SCALEPAD.CSV\"", "press any key to continue"}));
  return steps;
}

TEST(WindowTools, EditTheTableThenExportItInTheWindowAsHeadless) {
  if (std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing << " is not installed";
  TempDir root;
  const std::string windowC = root / "window/C", headlessC = root / "headless/C", shots = root / "shots";
  const std::string date = "06-16-1995";
  const std::string before = DatabaseBytes(150, "Ann", Weights(false));
  // Guards the generated data itself: 39 calendar days less the three missing ones. A change to
  // the range or the gaps stops the test here rather than in a confusing screen mismatch.
  ASSERT_EQ(Weights(false).size(), 36u);
  for (const std::string& c : {windowC, headlessC}) {
    WriteFile(c + "/BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
    WriteFile(c + "/USER/SCALEPAD.DTA", before);
  }
  MakeDirectories(shots);
  const std::vector<FlowStep> steps = Steps();

  ProgramRun run;
  run.arguments = {"M"};
  run.workingDirectory = headlessC + "/USER";
  run.drives = {{'C', headlessC}};
  run.script = FlowScript(steps);
  run.snapshots = shots;
  run.date = date;
  run.mouse = false;
  // Has to come before PlayFlow, which compares the window with the snapshots this run leaves in
  // `shots`.
  RunResult headless = RunHeadless(run, 60);
  ASSERT_EQ(headless.status, 3) << "the script runs out on the last screen\n" << headless.standardError;

  XServer server(root / "x");
  ASSERT_TRUE(server.Running()) << server.Log();
  const std::string log = root / "window/program.log";
  pid_t program = Spawn({DistPath("SCALEPAD.EXE"), "M"}, WindowSettings(server, root / "window", {{'C', windowC}}, date),
                        log, windowC + "/USER");
  ASSERT_GT(program, 0);
  ScalepadWindow window(server);
  if (!window.Find()) {
    // FAIL returns from the test at once, so the started program must be stopped first or it would
    // be left running.
    Stop(program);
    FAIL() << "no window titled SCALEPAD\n" << ReadFile(log);
  }
  PlayFlow(window, server, steps, shots, log);
  Stop(program);

  // The expected database has 06-10 in its place by date, between 06-09 and 06-11, not appended at
  // the end; the backup must still hold the bytes from before the edit.
  const std::string after = DatabaseBytes(150, "Ann", Weights(true));
  for (const std::string& c : {windowC, headlessC}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(UserFile(c, "SCALEPAD.DTA"), after);
    EXPECT_EQ(UserFile(c, "SCALEPAD.BAK"), before);
    EXPECT_EQ(UserFile(c, "SCALEPAD.CSV"), Csv(Weights(true)));
  }
}

// The merge from the menu: a diskette in drive B holds three days that the
// local database lacks and one day that both have.
TEST(WindowTools, SynchroniseWithTheDisketteInTheWindowAsHeadless) {
  if (std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing << " is not installed";
  TempDir root;
  const std::string shots = root / "shots", date = "06-16-1995";
  // The first three days fill exactly the gaps in Weights(false). The fourth, 06-15, clashes on
  // purpose: 159 here against 160 locally, which shows whose weight is kept.
  const Days other = {{"05-20-1995", 170}, {"06-01-1995", 168}, {"06-10-1995", 165}, {"06-15-1995", 159}};
  const std::string before = DatabaseBytes(150, "Ann", Weights(false));
  // Order matters: the diskette's days go in first and the local ones then overwrite them, so
  // 06-15 ends at 160. The map sorts by text, which matches date order only because all the dates
  // fall in one year.
  std::map<std::string, int> merged(other.begin(), other.end());
  for (const auto& [day, weight] : Weights(false)) merged[day] = weight;  // the local weight wins
  const std::string after = DatabaseBytes(150, "Ann", Days(merged.begin(), merged.end()));
  // 36 local days plus the three new ones; the shared day adds nothing. The same 39 and 3 appear
  // in the "merged" moment below.
  ASSERT_EQ(merged.size(), 39u);
  for (const char* side : {"window", "headless"}) {
    const std::string folder = root / side;
    WriteFile(folder + "/C/BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
    WriteFile(folder + "/C/USER/SCALEPAD.DTA", before);
    WriteFile(folder + "/B/SCALEPAD.DTA", DatabaseBytes(150, "Ann", other));
  }
  MakeDirectories(shots);
  std::vector<FlowStep> steps = {MomentStep("menu", {"Why SCALEPAD?", kMenuFooter}), TypeStep("w")};
  // Four Downs reach the fifth entry of the weights menu, the synchronization.
  for (int i = 1; i < 5; ++i) steps.push_back(KeyStep("Down"));
  steps.push_back(KeyStep("Enter"));
  steps.push_back(MomentStep("question", {"Is the data to synchronize on drive \"A\" or drive \"B\"?",
                                          "(press \"Esc\" to exit)"}));
  steps.push_back(TypeStep("b"));
  steps.push_back(MomentStep("merged", {"Synchronization Completed!", "3 records were added to your database",
                                        "39 weight recordings are now in your database"}));

  const std::string headlessC = root / "headless/C";
  ProgramRun run;
  run.arguments = {"M"};
  run.workingDirectory = headlessC + "/USER";
  // Each run gets its own drive B as well as its own C, so neither can see what the other wrote.
  run.drives = {{'C', headlessC}, {'B', root / "headless/B"}};
  run.script = FlowScript(steps);
  run.snapshots = shots;
  run.date = date;
  run.mouse = false;
  RunResult headless = RunHeadless(run, 60);
  ASSERT_EQ(headless.status, 3) << "the script runs out on the last screen\n" << headless.standardError;

  XServer server(root / "x");
  ASSERT_TRUE(server.Running()) << server.Log();
  const std::string windowC = root / "window/C", log = root / "window/program.log";
  pid_t program = Spawn({DistPath("SCALEPAD.EXE"), "M"},
                        WindowSettings(server, root / "window", {{'C', windowC}, {'B', root / "window/B"}}, date),
                        log, windowC + "/USER");
  ASSERT_GT(program, 0);
  ScalepadWindow window(server);
  if (!window.Find()) {
    Stop(program);
    FAIL() << "no window titled SCALEPAD\n" << ReadFile(log);
  }
  PlayFlow(window, server, steps, shots, log);
  Stop(program);

  for (const char* side : {"window", "headless"}) {
    SCOPED_TRACE(side);
    const std::string folder = root / side;
    EXPECT_EQ(UserFile(folder + "/C", "SCALEPAD.DTA"), after);
    // The merge keeps the earlier database under the extension BKK, whereas the table editor in
    // the test above leaves a BAK.
    EXPECT_EQ(UserFile(folder + "/C", "SCALEPAD.BKK"), before);
    EXPECT_EQ(ReadFile(folder + "/B/SCALEPAD.DTA"), DatabaseBytes(150, "Ann", other));  // only read
  }
}

}  // namespace
