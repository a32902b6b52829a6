// The private folder of the hand-off state, without $XDG_RUNTIME_DIR: a
// planted folder or file where our own folder is expected does not stop the
// print cycle, and the state files left by killed programs go after a day.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;


// Runs the program headless on a temporary drive C, with TMPDIR pointing into it, and then looks
// at what is left there. SetUp lays out the program files and a database, Run starts one process
// over those folders, and Fixed gives the path where the program's own folder is expected when no
// runtime folder is set. One test puts something foreign at that path and expects printing to come
// back to the menu; the other ages state files and checks which of them a start removes. Names
// lists a folder in sorted order for the count of leftovers.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets a file's or folder's modification time `hours` into the past.
void Age(const std::string& path, int hours) {
  // Taken from the file clock, because last_write_time accepts a time point of that clock and one
  // of system_clock does not convert to it.
  auto then = fs::file_time_type::clock::now() - std::chrono::hours(hours);
  fs::last_write_time(path, then);
}

class HandOffFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install);
    fs::create_directories(user);
    fs::create_directories(temporary);
    for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
      fs::copy_file(DistPath(file), install + "/" + file);
    std::vector<std::pair<std::string, int>> days;  // enough for the menu to show no notice first
    // Twelve days, 06-01-2024 at 189 down to 06-12-2024 at 178. All lie before the date that Run
    // sets, and single digits are padded to keep the two-digit day.
    for (int d = 1; d <= 12; ++d) days.push_back({(d < 10 ? "06-0" : "06-") + std::to_string(d) + "-2024", 190 - d});
    WriteFile(user + "/SCALEPAD.DTA", DatabaseBytes(150, "Ann", days));
  }
  RunResult Run(std::vector<std::string> tail, const std::string& script, const std::string& runtime = "") {
    ProgramRun run;
    run.arguments = std::move(tail);
    run.workingDirectory = user;
    run.drives = {{'C', driveC.path()}};
    run.script = script;
    run.snapshots = snapshots.path();
    run.date = "06-20-2024";
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = driveC / "lpt1.out";
    // Set even when `runtime` is empty, so the value is stated here and not left to what the test
    // process inherited.
    run.environment["XDG_RUNTIME_DIR"] = runtime;
    run.environment["TMPDIR"] = temporary;
    return RunHeadless(run);
  }
  // Has to match the name the program builds for the same effective user, for example
  // "scalepad-1000" for user 1000. Otherwise the planted thing would lie beside the folder in use
  // and the tests would prove nothing.
  std::string Fixed() const { return temporary + "/scalepad-" + std::to_string(geteuid()); }

  // `driveC` stays declared above the three paths: members are initialised in declaration order,
  // and the paths are built from it.
  TempDir driveC, snapshots, elsewhere;
  std::string install = driveC / "BRODMARK/SCALEPAD";
  std::string user = driveC / "USER";
  std::string temporary = driveC / "tmp";
};

TEST_F(HandOffFolder, APlantedFolderOrFileDoesNotStopThePrintCycle) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to a plain function pointer; both paths come in
    // as arguments.
    bool (*plant)(const std::string& at, const std::string& elsewhere);  // false: cannot be made here
  } cases[] = {
      {"a file", [](const std::string& at, const std::string&) { WriteFile(at, "planted"); return true; }},
      {"a folder open to all",
       [](const std::string& at, const std::string&) {
         fs::create_directory(at);
         // The mode is set separately because the umask applies to a new folder and would usually
         // take write permission away from 0777.
         return chmod(at.c_str(), 0777) == 0;
       }},
      {"a link to a private folder",
       [](const std::string& at, const std::string& elsewhere) {
         fs::create_directory(elsewhere + "/target");
         fs::create_directory_symlink(elsewhere + "/target", at);
         // The mode goes to the target, so the folder behind the link is private in itself and
         // just the link makes the path foreign.
         return chmod((elsewhere + "/target").c_str(), 0700) == 0;
       }},
      // Only root can give a folder to another user.
      {"another user's private folder",
       [](const std::string& at, const std::string&) {
         fs::create_directory(at);
         // Without root the geteuid test gives false before chown is tried, and the loop skips the
         // case.
         return chmod(at.c_str(), 0700) == 0 && geteuid() == 0 && chown(at.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the thing planted by the previous case; for a link this removes the link and not
    // the folder behind it.
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    if (!c.plant(Fixed(), elsewhere.path())) continue;
    // symlink_status describes a link itself. Following it would record a folder, and a link
    // replaced by a real folder would go unnoticed.
    const auto planted = fs::symlink_status(Fixed());
    RunResult r = Run({"G"}, "type P\nsnapshot list\nkey Esc\nsnapshot menu\n");
    EXPECT_EQ(r.status, 3) << r.standardError;  // the script ran out in the menu
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "list", "Please select the appropriate driver for your printer"));
    EXPECT_TRUE(SnapshotShows(snapshots.path(), "menu", kMenuFooter)) << r.standardError;
    EXPECT_EQ(r.standardError.find("hand-off"), std::string::npos) << r.standardError;
    // The planted thing is as it was, and the fresh folders went with their files.
    if (fs::exists(fs::symlink_status(Fixed()))) {
      EXPECT_EQ(fs::symlink_status(Fixed()).type(), planted.type());
      EXPECT_EQ(fs::symlink_status(Fixed()).permissions(), planted.permissions());
    }
    std::vector<std::string> left = Names(temporary);
    // The planted entry may remain, but one leftover fresh folder beside it makes two. The message
    // is built on failure alone, when the list has at least two names, so back() has an element.
    EXPECT_LE(left.size(), 1u) << left.back();
    if (fs::is_directory(fs::symlink_status(Fixed()))) {
      EXPECT_TRUE(fs::is_empty(Fixed()));
    }
  }
}

TEST_F(HandOffFolder, StateFilesOlderThanADayAreRemovedAtStart) {
  const std::string stale = "handoff-0123456789abcdef";
  const std::string recent = "handoff-fedcba9876543210";
  fs::create_directory(Fixed());
  chmod(Fixed().c_str(), 0700);
  const std::string oldFresh = Fixed() + "-Ab12Cd";  // a fresh folder from a killed hand-off
  const std::string newFresh = Fixed() + "-Ef34Gh";
  fs::create_directory(oldFresh);
  fs::create_directory(newFresh);
  chmod(oldFresh.c_str(), 0700);
  chmod(newFresh.c_str(), 0700);
  struct Entry {
    std::string path;
    int ageHours;
    bool kept;
  };
  const std::vector<Entry> files = {
      {Fixed() + "/" + stale, 25, false},
      {Fixed() + "/" + recent, 23, true},
      {Fixed() + "/notes", 48, true},  // not a name of ours
      {oldFresh + "/" + stale, 30, false},
      {newFresh + "/" + recent, 1, true},
      {elsewhere / stale, 48, false},  // $XDG_RUNTIME_DIR below
  };
  for (const Entry& e : files) {
    // Write first, age last: writing sets the modification time to now and would undo the ageing.
    // The ages 25 and 23 lie an hour on either side of the day, so the running time of the test
    // does not tip the result.
    WriteFile(e.path, "state");
    chmod(e.path.c_str(), 0600);
    Age(e.path, e.ageHours);
  }
  // Comes after the loop, since creating a file in a folder renews the folder's own time.
  Age(oldFresh, 30);
  chmod(elsewhere.path().c_str(), 0700);

  // Although a runtime folder is given here, the files under TMPDIR are judged too: one start has
  // to go through both places.
  RunResult r = Run({"m"}, "key Esc\n", elsewhere.path());
  EXPECT_EQ(r.status, 0) << r.standardError;
  for (const Entry& e : files) EXPECT_EQ(fs::exists(e.path), e.kept) << e.path;
  EXPECT_FALSE(fs::exists(oldFresh)) << "an empty fresh folder a day old goes too";
  EXPECT_TRUE(fs::exists(newFresh));
}

// The sweep runs at most once an hour: a start after a recent sweep looks
// at its stamp only and leaves even stale files for the next one; a stamp
// an hour old, or in the future (the clock was put back), lets it run.
TEST_F(HandOffFolder, TheSweepRunsAtMostOnceAnHour) {
  fs::create_directory(Fixed());
  chmod(Fixed().c_str(), 0700);
  const std::string stamp = Fixed() + "/handoff-swept";
  const std::string stale = Fixed() + "/handoff-0123456789abcdef";
  auto plantStale = [&] {
    WriteFile(stale, "state");
    chmod(stale.c_str(), 0600);
    Age(stale, 25);
  };
  plantStale();
  ASSERT_EQ(Run({"m"}, "key Esc\n").status, 0);
  EXPECT_FALSE(fs::exists(stale)) << "no stamp yet: the first start sweeps";
  ASSERT_TRUE(fs::is_regular_file(stamp));

  struct Case {
    const char* what;
    int stampAgeHours;  // negative: in the future
    bool swept;
  } cases[] = {
      {"swept a moment ago", 0, false},
      {"swept two hours ago", 2, true},
      {"a stamp from the future", -24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plantStale();
    Age(stamp, c.stampAgeHours);
    RunResult r = Run({"m"}, "key Esc\n");
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_EQ(!fs::exists(stale), c.swept);
  }
}

}  // namespace
