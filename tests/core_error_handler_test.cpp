// The disk error handler end to end: a disk operation of the daily entry
// fails, the message names the problem on a cleared screen, the entry is
// abandoned where it failed, and the run ends or goes back to the menu.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

using namespace testing_support;

const char* const kMenuFooter = "press \"F1\" for instructions, \"Esc\" to quit";
const std::vector<std::pair<std::string, int>> kFiveDays = {
    {"06-10-1995", 153}, {"06-11-1995", 152}, {"06-12-1995", 152}, {"06-13-1995", 151},
    {"06-14-1995", 151}};

class ErrorHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(driveC / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
    WriteFile(Dta(), kBefore);
  }
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
  RunResult Run(std::vector<std::string> tail, const std::string& script,
                std::map<std::string, std::string> environment) {
    ProgramRun run;
    run.arguments = std::move(tail);
    run.workingDirectory = driveC / "USER";
    run.drives = {{'C', driveC.path()}};
    run.script = script;
    run.snapshots = snapshots.path();
    run.date = "06-16-1995";
    run.environment = std::move(environment);
    return RunHeadless(run);
  }
  // The number of the n-th "put" among the disk-changing operations of a
  // run that goes through without a fault.
  int NthPut(std::vector<std::string> tail, const std::string& script, int n) {
    TempDir logDir;
    Run(tail, script, {{"SCALEPAD_FAULT_LOG", logDir / "log"}});
    WriteFile(Dta(), kBefore);
    std::istringstream log(ReadFile(logDir / "log"));
    int number;
    std::string what, name;
    while (log >> number >> what >> name)
      if (what == "put" && --n == 0) return number;
    ADD_FAILURE() << "no put number " << n << " in the log";
    return 1;
  }
  bool Shows(const std::string& snapshot, const std::string& text) const {
    return SnapshotShows(snapshots.path(), snapshot, text);
  }
  const std::string kBefore = DatabaseBytes(150, "Ann", kFiveDays);
  TempDir driveC;
  TempDir snapshots;
};

const char* const kDailyEntry = "type y\ntype 150\nkey Enter\n";

TEST_F(ErrorHandler, ADiskErrorWhileWritingTheWeightIsNamedAndNothingIsWritten) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const int weightPut = NthPut({}, std::string(kDailyEntry) + "key Enter\ntype x\n", 1);
  const std::pair<const char*, const char*> cases[] = {
      {"70", "disk write protected"},
      {"61", "disk full"},
      {"71", "Diskdrive \"\" is not ready - Is the drive door shut?"},
      {"72", "disk media error"}};
  for (const auto& [code, line] : cases) {
    RunResult r = Run({}, std::string(kDailyEntry) + "snapshot error\nkey Enter\n",
                      {{"SCALEPAD_FAULT_AT", std::to_string(weightPut)},
                       {"SCALEPAD_FAULT_CODE", code}});
    EXPECT_EQ(r.status, 0) << code << r.standardError;
    EXPECT_TRUE(Shows("error", line)) << code;
    EXPECT_TRUE(Shows("error", "press any key to continue")) << code;
    // The screen was cleared for the message.
    EXPECT_FALSE(Shows("error", "How much do you weigh today?")) << code;
    EXPECT_FALSE(Shows("error", "version 2.22")) << code;
    EXPECT_EQ(ReadFile(Dta()), kBefore) << code;
  }
}

TEST_F(ErrorHandler, AFailedRecordOneLeavesTheOldEndInPlace) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const int recordOnePut = NthPut({}, std::string(kDailyEntry) + "key Enter\ntype x\n", 2);
  RunResult r = Run({}, std::string(kDailyEntry) + "snapshot error\nkey Enter\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(recordOnePut)},
                     {"SCALEPAD_FAULT_CODE", "61"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("error", "disk full"));
  // The weight record went to the disk after the old end; record 1 still
  // names the old last record, so the file reads exactly as before.
  std::string bytes = ReadFile(Dta());
  EXPECT_EQ(bytes.substr(0, kBefore.size()), kBefore);
  EXPECT_EQ(bytes.substr(kBefore.size()), "06-16-1995 150 ");
}

TEST_F(ErrorHandler, InTheMenuTheErrorLeadsBackToTheMenu) {
  SKIP_WITHOUT_FAULT_INJECTION();
  // The menu takes a moment over its button before the entry starts.
  const std::string entry = "snapshot menu\ntype t\nwait 1\ntype 150\nkey Enter\n";
  const int weightPut = NthPut({"m"}, entry + "key Enter\nkey Esc\n", 1);
  RunResult r = Run({"m"}, entry + "snapshot error\nkey Enter\nsnapshot back\nkey Esc\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(weightPut)},
                     {"SCALEPAD_FAULT_CODE", "70"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("menu", kMenuFooter));
  EXPECT_TRUE(Shows("error", "disk write protected"));
  EXPECT_TRUE(Shows("back", kMenuFooter));
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

}  // namespace
