// C:\AUTOEXEC.BAT as the boot file: SCALEPAD's command processor runs its
// lines (a directory change, then "SCALEPAD 0") the way DOS runs them at boot.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

const std::string kBootLines = "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n";

struct BootFile : ::testing::Test {
  TempDir c;
  std::string Install() const { return c / "BRODMARK/SCALEPAD"; }
  void SetUp() override {
    MakeDirectories(Install());
    // The installed copy: its bytes do not matter here, the program beside
    // the running one stands in for a copy that cannot be executed.
    WriteFile(Install() + "/SCALEPAD.EXE", "");
  }
  RunResult Boot(const std::string& script) const {
    ProgramRun run;
    run.drives = {{'C', c.path()}};
    run.workingDirectory = c.path();  // C:\, as at boot
    run.date = "06-16-1995";
    run.mouse = false;
    run.script = script;
    run.environment = {{"SCALEPAD_COMMAND", "C:\\AUTOEXEC.BAT"}};
    return RunHeadless(run);
  }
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

}  // namespace
