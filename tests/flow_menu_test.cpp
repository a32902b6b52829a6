// What a user does from the menu, end to end, where a case folder of
// tests/cases cannot hold the flow: SCALEPAD.EXE runs headless from
// "SCALEPAD M" on a drive map. Help pages printed into a folder port are job
// files named by the host's clock, and the disk-full fault is placed on the
// write that a first run's log finds, in fault-injection builds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen/help.h"
#include "screen/panels.h"
#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;

const char* const kToday = "06-20-2024";
// Bytes 5-15 of record 2 as the print program leaves them.
const std::string kPrinter = std::string("EPSON9    ") + '\x02';

// `count` consecutive days from `first` (MM-DD-YYYY), the weight falling
// by one pound every second day from `start`.
Days Consecutive(const std::string& first, int count, int start) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{std::stoi(first.substr(6))},
                                month{unsigned(std::stoi(first.substr(0, 2)))},
                                std::chrono::day{unsigned(std::stoi(first.substr(3, 2)))}};
  Days days;
  for (int i = 0; i < count; ++i, day += std::chrono::days{1}) {
    year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned(ymd.month()), unsigned(ymd.day()),
                  int(ymd.year()));
    days.emplace_back(text, start - i / 2);
  }
  return days;
}

// Three dozen weights, 05-01-2024 to 06-05-2024: every menu item but the
// last 90 weights is offered.
const Days kDays = Consecutive("05-01-2024", 36, 180);

// Drive C with SCALEPAD installed; the user works in C:\USER.
class Flow : public InstalledUserTest {
 protected:
  void SetUp() override {
    InstalledUserTest::SetUp();
    SetDta(kBefore);
  }
  void SetDta(const std::string& bytes) { WriteFile(Dta(), bytes); }
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
  RunResult Run(const std::string& script, std::map<std::string, std::string> environment = {}) {
    ProgramRun run = UserRun({"M"}, script);
    run.date = kToday;
    run.environment = std::move(environment);
    return RunHeadless(run);
  }
  bool InMenu(const std::string& snapshot) const { return Shows(snapshot, kMenuFooter); }

  const std::string kBefore = DatabaseBytes(150, "Ann Smith", kDays, kPrinter);
};

// The bytes that printing help page `page` sends to the printer.
std::string PrintedPage(int page) {
  messageLines = {};
  FillHelpPage(page);
  std::string bytes;
  for (int i = 1; i <= 25; ++i) {
    std::string line = messageLines[i];
    if (line.empty()) break;
    size_t bullet = line.find('\xF9');
    if (bullet != std::string::npos) line[bullet] = '*';
    bytes += "     " + line + "\r\n";
  }
  messageLines = {};
  return bytes + "\f";
}

TEST_F(Flow, EachHelpItemPrintsThePageOnWhichPIsPressed) {
  // A folder port: each printed page is a job file of its own there.
  const std::string printer = driveC / "printed/";
  // The menu opens with Help pulled down. Item 2 is three pages: "P" is
  // pressed on the second only; every other item has one page.
  std::string script, expected;
  const int pages[] = {0, 1, 2, 5, 6, 7, 8, 9};
  for (int item = 1; item <= 7; ++item) {
    std::string n = std::to_string(item);
    for (int i = 1; i < item; ++i) script += "key Down\n";
    script += "key Enter\nwait 0.5\n";
    if (item == 2) {
      script += "snapshot page2a\nkey Enter\nwait 0.5\nsnapshot page2b\ntype p\nwait 0.5\nsnapshot page2c\ntype x\n";
      expected += PrintedPage(3);
    } else {
      script += "snapshot page" + n + "\ntype p\n";
      expected += PrintedPage(pages[item]);
    }
    script += "wait 0.5\nsnapshot menu" + n + "\n";
  }
  RunResult r = Run(script + "key Esc\n", {{"SCALEPAD_LPT1", printer}});
  if (r.standardError.find("ShowPrintableMessage is not built yet") != std::string::npos)
    GTEST_SKIP() << "waiting for: ShowPrintableMessage (help page display and printing)";
  EXPECT_EQ(r.status, 0) << r.standardError;
  const char* const titles[] = {"", "Why SCALEPAD?", "", "Normal use of SCALEPAD:", "Graph Viewing Options:",
                                "Printing your data:", "Modifying Weights Entered into the Scalepad Database:",
                                "Keeping your databases current on more than one computer:"};
  for (int item = 1; item <= 7; ++item) {
    std::string n = std::to_string(item);
    if (item != 2) {
      EXPECT_TRUE(Shows("page" + n, titles[item])) << n << "\n" << Screen("page" + n);
      EXPECT_TRUE(Shows("page" + n, "Press \"P\" to print this message, any other key to continue")) << n;
    }
    EXPECT_TRUE(InMenu("menu" + n)) << n << "\n" << Screen("menu" + n);
  }
  EXPECT_TRUE(Shows("page2a", "Installation Instructions & Suggestions:"));
  EXPECT_TRUE(Shows("page2b", "Installation Instructions & Suggestions for multiple users:"));
  EXPECT_TRUE(Shows("page2c", "To use Windows as a menu program for the batch files that were described on"));
  std::vector<std::string> jobs;  // named by time and number: in the order printed
  for (const auto& entry : std::filesystem::directory_iterator(driveC / "printed"))
    jobs.push_back(entry.path().string());
  std::sort(jobs.begin(), jobs.end());
  EXPECT_EQ(jobs.size(), 7u);
  std::string printed;
  for (const std::string& job : jobs) printed += ReadFile(job);
  EXPECT_EQ(printed, expected);
  EXPECT_NE(expected.find("       * "), std::string::npos);  // page 1's bullets
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

TEST_F(Flow, ADiskFullGoalSaveIsReportedAndTheMenuComesBack) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string goal = Choose('w', 2) + "type 160\nkey Enter\n";
  // Which disk change is the goal's write, from a run without a fault.
  TempDir logDir;
  Run(goal + "key Esc\n", {{"SCALEPAD_FAULT_LOG", logDir / "log"}});
  SetDta(kBefore);
  std::istringstream log(ReadFile(logDir / "log"));
  int number = 0, put = 0;
  std::string what, name;
  while (log >> number >> what >> name)
    if (what == "put" && put == 0) put = number;
  ASSERT_GT(put, 0) << ReadFile(logDir / "log");
  RunResult r = Run(goal + "snapshot error\nkey Enter\nwait 0.5\nsnapshot menu\nkey Esc\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(put)}, {"SCALEPAD_FAULT_CODE", "61"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("error", "disk full")) << Screen("error");
  EXPECT_TRUE(Shows("error", "press any key to continue"));
  EXPECT_TRUE(InMenu("menu")) << Screen("menu");
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

}  // namespace
