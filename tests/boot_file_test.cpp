// C:\AUTOEXEC.BAT as the boot file: SCALEPAD's command processor runs its
// lines (a directory change, then "SCALEPAD 0") the way DOS runs them at boot.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

const std::string kBootLines = "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n";
const std::vector<std::pair<std::string, int>> kThreeWeeks = {
    {"06-01-1995", 200}, {"06-08-1995", 198}, {"06-15-1995", 196}};

struct BootFile : ::testing::Test {
  TempDir c;
  std::string Install() const { return c / "BRODMARK/SCALEPAD"; }
  void SetUp() override {
    MakeDirectories(Install());
    // The installed copy: its bytes do not matter here, the program beside
    // the running one stands in for a copy that cannot be executed.
    WriteFile(Install() + "/SCALEPAD.EXE", "");
  }
  RunResult Boot(const std::string& script, const std::string& command = "C:\\AUTOEXEC.BAT",
                 const std::string& where = "") const {
    ProgramRun run;
    run.drives = {{'A', DistPath("")}, {'C', c.path()}};
    run.workingDirectory = c / where;  // C:\, as at boot
    run.date = "06-16-1995";
    run.mouse = false;
    run.script = script;
    run.snapshots = snapshots.path();
    run.environment = {{"SCALEPAD_COMMAND", command}, {"SCALEPAD_LPT1", c / "LPT1.OUT"}};
    return RunHeadless(run);
  }
  bool Shows(const std::string& name, const std::string& text) const {
    return SnapshotShows(snapshots.path(), name, text);
  }
  TempDir snapshots;
};

TEST_F(BootFile, RunsTheDailyEntryInTheInstallDirectory) {
  WriteFile(c / "AUTOEXEC.BAT", "@ECHO OFF\r\nPROMPT $P$G\r\n" + kBootLines);
  const std::string before = DatabaseBytes(150, "Ann", {{"06-15-1995", 160}});
  WriteFile(Install() + "/SCALEPAD.DTA", before);

  // "No" records today's mark; any key then ends the run.
  RunResult result = Boot("type n\nkey Enter\n");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(ReadFile(Install() + "/SCALEPAD.DTA"),
            DatabaseBytes(150, "Ann", {{"06-15-1995", 160}, {"06-16-1995", 0}}));
  EXPECT_FALSE(FileExists(c / "SCALEPAD.DTA"));  // nothing was started in C:\ itself
}

TEST_F(BootFile, SecondBootOfTheDayEndsAtOnce) {
  WriteFile(c / "AUTOEXEC.BAT", kBootLines);
  const std::string recorded = DatabaseBytes(150, "Ann", {{"06-16-1995", 158}});
  WriteFile(Install() + "/SCALEPAD.DTA", recorded);
  RunResult result = Boot("");  // no input at all: "SCALEPAD 0" ends silently
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(ReadFile(Install() + "/SCALEPAD.DTA"), recorded);
}

TEST_F(BootFile, MissingBootFileIsReported) {
  RunResult result = Boot("");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("C:\\AUTOEXEC.BAT: bad command or file name"), std::string::npos)
      << result.standardError;
}

// Each program line runs when the one before it has ended, with the screen,
// the input and the directory it left.
TEST_F(BootFile, TwoProgramLinesRunOneAfterTheOther) {
  MakeDirectories(c / "WORK");
  WriteFile(c / "WORK/TWO.BAT", "A:\\SCALEPAD.EXE G\r\nA:\\SCALEPAD.EXE M\r\n");
  WriteFile(c / "WORK/SCALEPAD.DTA", DatabaseBytes(150, "Ann", kThreeWeeks));
  RunResult result = Boot("snapshot graph\nkey Enter\nsnapshot intro\nkey Enter\nsnapshot menu\nkey Esc\n",
                          "C:\\WORK\\TWO.BAT", "WORK");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(Shows("graph", "Ann's Weights"));
  EXPECT_TRUE(Shows("intro", "press any key to continue"));
  EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
}

// Programs before and after SCALEPAD's own lines, with directory changes
// between them; the first one prints, so it ends only when the program that
// the print program starts again has ended.
TEST_F(BootFile, ProgramLinesAroundTheDailyEntryRunInOrder) {
  WriteFile(c / "AUTOEXEC.BAT",
            "CD \\WORK\r\nA:\\SCALEPAD.EXE G\r\n" + kBootLines + "CD \\OTHER\r\nA:\\SCALEPAD.EXE G\r\n");
  MakeDirectories(c / "WORK");
  MakeDirectories(c / "OTHER");
  WriteFile(c / "WORK/SCALEPAD.DTA", DatabaseBytes(150, "Ann", kThreeWeeks));
  WriteFile(c / "OTHER/SCALEPAD.DTA", DatabaseBytes(150, "Bob", kThreeWeeks));
  const std::string daily = DatabaseBytes(150, "Cy", {{"06-15-1995", 160}});
  WriteFile(Install() + "/SCALEPAD.DTA", daily);
  // Stand-ins for the installed print program, as for SCALEPAD.EXE.
  WriteFile(Install() + "/CHARTOUT.EXE", "");
  WriteFile(Install() + "/PRINTERS.TXT", ReadFile(DistPath("PRINTERS.TXT")));

  RunResult result = Boot(
      "snapshot ann\ntype P\nsnapshot drivers\nkey Esc\nkey Enter\nsnapshot menu\nkey Esc\n"
      "snapshot question\ntype L\nkey Enter\n"
      "snapshot bob\nkey Enter\n");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(Shows("ann", "Ann's Weights"));
  EXPECT_TRUE(Shows("drivers", "Please select the appropriate driver for your printer"));
  EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
  EXPECT_TRUE(Shows("question", "Did you weigh yourself today Cy?"));
  EXPECT_TRUE(Shows("bob", "Bob's Weights"));
  EXPECT_EQ(ReadFile(Install() + "/SCALEPAD.DTA"), daily);  // "Later" records nothing
}

}  // namespace
