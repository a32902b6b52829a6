// Two copies of SCALEPAD on one database, as real processes: while one copy
// stands in the middle of a job (held at a snapshot of its script), a
// second start is refused without touching a file, and the first copy's
// job ends with everything it and nobody else wrote. A database changed
// behind the table editor's back is not overwritten by its save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/snapshot_hold.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;

const char* const kToday = "06-20-2024";
const char* const kAlreadyRunning = "SCALEPAD is already running with the database in this directory.";
const Days kDays = {{"06-14-2024", 181}, {"06-15-2024", 180}, {"06-16-2024", 180},
                    {"06-17-2024", 179}, {"06-18-2024", 178}};

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Drive C: with both programs installed, the user in C:\USER; a diskette in B:.
class TwoCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install);
    fs::create_directories(user);
    for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
      fs::copy_file(DistPath(file), install + "/" + file);
    WriteFile(Dta(), DatabaseBytes(150, "Ann", kDays));
  }
  std::string Dta() const { return user + "/SCALEPAD.DTA"; }
  ProgramRun Run(std::vector<std::string> tail, const std::string& script) const {
    ProgramRun run;
    run.arguments = std::move(tail);
    run.workingDirectory = user;
    run.drives = {{'C', driveC.path()}, {'B', driveB.path()}};
    run.script = script;
    run.snapshots = snapshots.path();
    run.date = kToday;
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = driveC / "lpt1.out";
    return run;
  }
  // A second copy started while the first one holds: refused on sight.
  void ExpectRefused(const std::vector<std::string>& tail) {
    const std::string before = ReadFile(Dta());
    const std::vector<std::string> names = FolderNames(user);
    fs::remove(snapshots / "refused.txt");
    // Were it let in, the script would enter a weight for today.
    RunResult r = RunHeadless(Run(tail, "snapshot refused\ntype y\ntype 152\nkey Enter\n"));
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "refused", kAlreadyRunning));
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "refused", "press any key to exit"));
    EXPECT_EQ(ReadFile(Dta()), before);
    EXPECT_EQ(FolderNames(user), names);
  }

  TempDir driveC, driveB, snapshots;
  std::string install = driveC / "BRODMARK/SCALEPAD";
  std::string user = driveC / "USER";
};

TEST_F(TwoCopies, ASecondStartIsRefusedWhileTheFirstCopyIsAtWork) {
  struct Hold {
    const char* name;
    const char* shows;  // the first copy's screen there
  };
  struct Case {
    const char* what;
    std::vector<std::string> tail;
    std::string script;
    std::vector<Hold> holds;
    int status;
    Days after;
  };
  Days edited = kDays;
  edited[3].second = 158;
  Days weighed = kDays;
  weighed.push_back({kToday, 152});
  Days merged = kDays;
  merged.insert(merged.begin(), {"06-01-2024", 185});
  const Case cases[] = {
      {"the table editor",
       {"M"},
       Choose('w', 4) + "key Down\ntype 158\nsnapshot hold1\nkey Esc\ntype y\ntype y\nwait 0.5\nkey Esc\n",
       {{"hold1", "Table of Weights for Ann"}},
       0,
       edited},
      {"the daily entry", {}, "type y\nsnapshot hold1\ntype 152\nkey Enter\n",
       {{"hold1", "How much do you weigh today?"}}, 3, weighed},
      {"the merge",
       {"M"},
       Choose('f', 3) + "snapshot hold1\ntype b\nkey Enter\nwait 0.5\nkey Esc\n",
       {{"hold1", "Is the data to synchronize on drive \"A\" or drive \"B\"?"}},
       0,
       merged},
      // The print program holds the database for the copy that loaded it,
      // and the copy it starts again is the same holder.
      {"the print cycle",
       {"G"},
       "type P\nsnapshot hold1\nkey Esc\nsnapshot hold2\nkey Esc\n",
       {{"hold1", "Please select the appropriate driver for your printer"}, {"hold2", kMenuFooter}},
       0,
       kDays},
  };
  WriteFile(driveB / "SCALEPAD.DTA", DatabaseBytes(150, "Ann", {{"06-01-2024", 185}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Dta(), DatabaseBytes(150, "Ann", kDays));
    for (const Hold& hold : c.holds) MakeHold(snapshots.path(), hold.name);
    RunningProgram first = StartInBackground(Run(c.tail, c.script));
    for (const Hold& hold : c.holds) {
      SCOPED_TRACE(hold.name);
      ASSERT_TRUE(AwaitHold(snapshots.path(), hold.name)) << WaitFor(first, 5).standardError;
      ExpectRefused({});
      ExpectRefused({"m"});
      std::string screen = ReleaseHold(snapshots.path(), hold.name);
      EXPECT_NE(screen.find(hold.shows), std::string::npos) << screen;
    }
    RunResult r = WaitFor(first);
    EXPECT_EQ(r.status, c.status) << r.standardError;
    EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(150, "Ann", c.after));
    for (const Hold& hold : c.holds)
      for (const char* extension : {".png", ".txt"}) fs::remove(snapshots / (hold.name + std::string(extension)));
  }
  // Once the first copy has ended, the next start is let in.
  RunResult r = RunHeadless(Run({"m"}, "snapshot menu\nkey Esc\n"));
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "menu", kMenuFooter));
}

TEST_F(TwoCopies, TheEditorSavesNothingOverADatabaseChangedBehindItsBack) {
  Days appended = kDays;
  appended.push_back({"06-19-2024", 177});
  Days rewritten = kDays;
  rewritten[4].second = 170;
  const std::string grown = DatabaseBytes(150, "Ann", appended);
  const std::string sameSize = DatabaseBytes(150, "Ann", rewritten);
  struct Case {
    const char* what;
    std::string bytes;
    bool replaced;  // a new file renamed over it, rather than written in place
  } cases[] = {
      {"a record appended", grown, false},
      {"a weight rewritten in place", sameSize, false},
      {"replaced by a file of the same size", sameSize, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Dta(), DatabaseBytes(150, "Ann", kDays));
    MakeHold(snapshots.path(), "hold");
    RunningProgram editor = StartInBackground(
        Run({"M"}, Choose('w', 4) + "type 158\nsnapshot hold\nkey Esc\ntype y\ntype y\nwait 0.5\n"
                                    "snapshot refused\nkey Enter\nwait 0.5\nsnapshot menu\nkey Esc\n"));
    ASSERT_TRUE(AwaitHold(snapshots.path(), "hold")) << WaitFor(editor, 5).standardError;
    if (c.replaced) {
      WriteFile(user + "/other.tmp", c.bytes);
      fs::rename(user + "/other.tmp", Dta());
    } else {
      WriteFile(Dta(), c.bytes);
    }
    ReleaseHold(snapshots.path(), "hold");
    RunResult r = WaitFor(editor);
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "refused",
                              "SCALEPAD.DTA was changed by another program while you worked on it."));
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "refused", "press any key to continue"));
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "menu", kMenuFooter));
    EXPECT_EQ(ReadFile(Dta()), c.bytes);
    EXPECT_EQ(FolderNames(user), std::vector<std::string>{"SCALEPAD.DTA"});
    fs::remove(snapshots / "hold.png");
    fs::remove(snapshots / "hold.txt");
  }
}

}  // namespace
