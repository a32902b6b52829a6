// Synchronising the local database with the one on a diskette, in-process
// on the headless backend: the merge, the messages and the safe replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error_handler.h"
#include "database/synchronise.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "screen/panels.h"
#include "tests/support/fake_portal.h"
#include "tests/support/in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"
#include "tests/support/link_swapper.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DatabaseBytes;
using testing_support::ReadFile;
using testing_support::SnapshotShows;
using testing_support::TempDir;
using testing_support::WriteFile;

// Pads the text with blanks to 15 bytes, the size of one database record, and would cut longer
// text to that size. "06-01-1995 170" has 14 characters and so gets one blank.
std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

// Drives C: (the hard disk, a folder per test) and A: (the diskette).
struct Drives {
  TempDir c, a;
  Drives() {
    setenv("SCALEPAD_DRIVE_C", c.path().c_str(), 1);
    setenv("SCALEPAD_DRIVE_A", a.path().c_str(), 1);
  }
};
// The folders are made, and both drive variables set, at the first call, which is the one in
// SetUp. They then serve every test of the process, so whatever a test leaves on the diskette is
// there for the next one.
Drives& TheDrives() {
  static Drives drives;
  return drives;
}

// Each test works in a folder of C: that bears its name, while the diskette folder is shared. The
// program runs inside the test process, so environment variables are the switches between the two.
class SynchroniseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TheDrives().c / name;
    // The fault test calls SetUp again before each of its runs, so this must also clear a folder
    // that has already been used. It takes old snapshots away too, which could otherwise satisfy
    // Shows.
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/snap");
    // Removes the directory entry itself, so a FIFO left by an earlier test goes as well, without
    // being opened.
    fs::remove(TheDrives().a / "SCALEPAD.DTA");
    unsetenv("SCALEPAD_FAULT_AT");
    unsetenv("SCALEPAD_CRASH_AT");
    unsetenv("SCALEPAD_DRIVE_B");
    // No desktop portal unless a test starts its own.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    sessionBus_ = bus != nullptr ? bus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override {
    unsetenv("SCALEPAD_DRIVE_B");
    if (!sessionBus_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus_.c_str(), 1);
  }
  std::string sessionBus_;
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  // Runs one synchronisation in this process under the given script and returns the status of the
  // run. Drive and directory are set before SynchroniseDatabases, so that the test's own folder is
  // the current one when the local database is looked for.
  int Run(const std::string& script) {
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before StartHeadless is given its name.
    std::ofstream(File("script.txt")) << script;
    testing_support::StartHeadless({File("script.txt"), File("snap"), "06-21-1995"});
    std::string dosFolder = "C:\\" + fs::path(folder_).filename().string();
    return control::RunProgram([&] {
      InstallErrorHandler();
      // Drives count from 0 for A:, so 2 is C:, the drive of dosFolder.
      dos::SetCurrentDrive(2);
      dos::ChangeDirectory(dosFolder);
      NewPanelScreen();
      DisplayOn();
      SynchroniseDatabases();
    });
  }
  void Install(const std::string& local, const std::string& other) {
    WriteFile(File("SCALEPAD.DTA"), local);
    WriteFile(TheDrives().a / "SCALEPAD.DTA", other);
  }
  std::string Database() const { return ReadFile(File("SCALEPAD.DTA")); }
  // Lists what a run left beside the database. The snapshot folder is no regular file and
  // script.txt belongs to the test, so neither appears. Directory order is unspecified, hence the
  // sort before lists are compared.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.is_regular_file() && e.path().filename() != "script.txt") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Shows(const std::string& snapshot, const std::string& text) const {
    return SnapshotShows(File("snap"), snapshot, text);
  }
  std::string folder_;
};

const std::string kPrinter = "EPSONFX  3";
const std::string kLocal =
    DatabaseBytes(150, "Ann", {{"06-01-1995", 170}, {"06-02-1995", 169}, {"06-04-1995", 168}}, kPrinter);
// Shares only 06-02 with kLocal, at another weight (160 against 169), and brings 06-03 and 06-05
// as new days. A merge therefore adds 2 records and ends with 3 + 2 = 5 weights.
const std::string kOther =
    DatabaseBytes(140, "Ann ", {{"06-02-1995", 160}, {"06-03-1995", 161}, {"06-05-1995", 162}});
const std::string kMergeScript = "type a\nsnapshot result\nkey Enter\n";

TEST_F(SynchroniseTest, MergesByDateKeepingTheLocalWeightOfACommonDay) {
  Install(kLocal, kOther);
  ASSERT_EQ(Run(kMergeScript), 0);
  // The first record holds the number of all records, itself included: 3 leading records and 5
  // days make 8. The second record must come over from the local file byte for byte.
  std::string expected = Record(" 8") + kLocal.substr(15, 15) + Record("Ann") + Record("06-01-1995 170") +
                         Record("06-02-1995 169") + Record("06-03-1995 161") + Record("06-04-1995 168") +
                         Record("06-05-1995 162");
  EXPECT_EQ(Database(), expected);
  EXPECT_EQ(ReadFile(File("SCALEPAD.BKK")), kLocal);
  EXPECT_EQ(ReadFile(TheDrives().a / "SCALEPAD.DTA"), kOther);
  // The exact list also shows that no working file of the replacement stays behind.
  EXPECT_EQ(Files(), (std::vector<std::string>{"SCALEPAD.BKK", "SCALEPAD.DTA"}));
  EXPECT_TRUE(Shows("result", "Synchronization Completed!"));
  EXPECT_TRUE(Shows("result", "     2 records were added to your database"));
  EXPECT_TRUE(Shows("result", "     5 weight recordings are now in your database"));
  EXPECT_TRUE(Shows("result", "your old database has been stored as \"SCALEPAD.BKK\""));
}

TEST_F(SynchroniseTest, NewerDaysAreAppendedAndTrailingMarksLeftOut) {
  // A day with weight 0 is a mark without a weighing. The one ending each file is dropped, so 1
  // local and 2 new weights remain, and with the 3 leading records the count is 6.
  std::string local = DatabaseBytes(150, "Ann", {{"06-01-1995", 170}, {"06-02-1995", 0}});
  std::string other = DatabaseBytes(150, "Ann", {{"06-10-1995", 165}, {"06-11-1995", 164}, {"06-12-1995", 0}});
  Install(local, other);
  ASSERT_EQ(Run(kMergeScript), 0);
  EXPECT_EQ(Database(), Record(" 6") + local.substr(15, 30) + Record("06-01-1995 170") +
                            Record("06-10-1995 165") + Record("06-11-1995 164"));
  EXPECT_TRUE(Shows("result", "     2 records were added to your database"));
  EXPECT_TRUE(Shows("result", "     3 weight recordings are now in your database"));
}

TEST_F(SynchroniseTest, DifferentNamesChangeNothing) {
  Install(kLocal, DatabaseBytes(150, "ann", {{"06-03-1995", 161}}));
  // SetUp left drive B: unmapped, so "B" brings a message first, and Esc must lead back to the
  // question for "A" to be taken. Capital letters are accepted like small ones.
  ASSERT_EQ(Run("type B\nkey Esc\ntype A\nsnapshot names\nkey Enter\n"), 0);
  EXPECT_TRUE(Shows("names", "The name of the person weighed does not match in the 2 databases!!!!"));
  EXPECT_TRUE(Shows("names", "One is \"Ann\" while the other is \"ann\"."));
  EXPECT_EQ(Database(), kLocal);
  // No SCALEPAD.BKK either: the names are compared before anything is written.
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

TEST_F(SynchroniseTest, UnreadableDiskStartsAgainAndEIsEsc) {
  // Drive B: holds no SCALEPAD.DTA: the message, then the question again, left with "E".
  TempDir b;
  setenv("SCALEPAD_DRIVE_B", b.path().c_str(), 1);
  Install(kLocal, kOther);
  ASSERT_EQ(Run("type b\nsnapshot cannot\nkey Enter\nsnapshot again\ntype e\n"), 0);
  EXPECT_TRUE(Shows("cannot", "Cannot read \"B:SCALEPAD.DTA\""));
  EXPECT_TRUE(Shows("cannot", "Is the disk in drive \"B\"?"));
  EXPECT_TRUE(Shows("again", "Is the data to synchronize on drive \"A\" or drive \"B\"?"));
  EXPECT_EQ(Database(), kLocal);
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

// Drive B: maps to no folder: the message says how to map it and offers the
// desktop's folder chooser (here a stand-in zenity on PATH), whose answer
// maps the drive for the run only when it names an existing folder.
TEST_F(SynchroniseTest, AnUnmappedDriveSaysHowToMapItAndTheChosenFolderMapsIt) {
  TempDir bin, b, empty;
  WriteFile(b / "SCALEPAD.DTA", kOther);
  // Copied into a string, since a later setenv may invalidate the pointer that getenv returns.
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const struct {
    const char* what;
    std::string zenity;  // the stand-in's script; "" for none on PATH
    std::string keys;
    bool merged;
  } cases[] = {
      {"a folder", "printf '%s\\n' '" + b.path() + "'", "f", true},
      {"a folder named through a link", "printf '%s\\n' '" + b.path() + "/.'", "f", true},
      {"cancelled", "exit 1", "f", false},
      {"no folder", "printf '%s\\n' '" + b.path() + "/nothing'", "f", false},
      {"a relative name", "printf 'tmp\\n'", "f", false},
      {"two lines", "printf '%s\\n%s\\n' '" + b.path() + "' '" + b.path() + "'", "f", false},
      {"another key", "printf '%s\\n' '" + b.path() + "'", "x", false},
      {"no chooser", "", "f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftovers of the previous case go first, or an old argument list could pass for one written
    // in this case.
    fs::remove(bin / "zenity");
    fs::remove(bin / "arguments");
    if (!c.zenity.empty()) {
      WriteFile(bin / "zenity", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + (bin / "arguments") +
                                    "'\n" + c.zenity + "\n");
      fs::permissions(bin / "zenity", fs::perms::owner_all);
    }
    // Only the stand-in is on PATH (and the shell it is written for).
    setenv("PATH", (bin.path() + ":/bin:/usr/bin").c_str(), 1);
    // An empty folder as the whole PATH also hides a real zenity installed on the machine.
    if (c.zenity.empty()) setenv("PATH", empty.path().c_str(), 1);
    Install(kLocal, kOther);
    // Install also filled drive A:. With that copy gone, merged days can only have come from the
    // chosen folder.
    fs::remove(TheDrives().a / "SCALEPAD.DTA");
    // The ending depends on the screen reached: Enter leaves the completed message, the missing
    // chooser's message needs Enter and then "e" at the question, and the other cases are already
    // back at the question.
    const std::string script = "type b\nsnapshot unmapped\ntype " + c.keys + "\nsnapshot after\n" +
                               (c.merged ? "key Enter\n" : c.zenity.empty() ? "key Enter\ntype e\n" : "type e\n");
    const int status = Run(script);
    // Restored before the assertion, because a failing ASSERT leaves the test at once and later
    // tests would inherit the changed PATH.
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("SCALEPAD_DRIVE_B");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Shows("unmapped", "Drive \"B\" is not mapped to a folder on this computer."));
    EXPECT_TRUE(Shows("unmapped", "To map it for good, set SCALEPAD_DRIVE_B to the folder that holds"));
    EXPECT_TRUE(Shows("unmapped", "Or choose the folder now: it stands for drive \"B\" until SCALEPAD ends."));
    EXPECT_FALSE(Shows("unmapped", "Is the disk in drive"));
    EXPECT_EQ(Shows("after", "Synchronization Completed!"), c.merged);
    EXPECT_EQ(Shows("after", "There is no folder chooser (zenity) on this computer:"), c.zenity.empty());
    if (c.merged) {
      EXPECT_TRUE(Shows("after", "     2 records were added to your database"));
      EXPECT_EQ(Database().size(), 8u * 15);
    } else {
      EXPECT_EQ(Database(), kLocal);
      if (!c.zenity.empty()) {
        EXPECT_TRUE(Shows("after", "Is the data to synchronize on drive \"A\" or drive \"B\"?"));
      }
    }
    // The chooser ran without a shell, with its arguments as they are.
    if (c.keys == "f" && !c.zenity.empty()) {
      // The title contains blanks yet fills a single line, which shows that it arrived as one
      // argument.
      EXPECT_EQ(ReadFile(bin / "arguments"),
                "--file-selection\n--directory\n--title=SCALEPAD: the folder for drive B:\n");
    }
  }
}

// With a desktop portal on the session bus, its FileChooser is asked for a
// folder (zenity is not run); its answer maps the drive only when it names
// an existing folder.
TEST_F(SynchroniseTest, TheDesktopPortalChoosesTheFolderWhenThereIsOne) {
  TempDir bin, b;
  WriteFile(b / "SCALEPAD.DTA", kOther);
  WriteFile(bin / "zenity", "#!/bin/sh\ntouch '" + (bin / "ran") + "'\nexit 1\n");
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const struct {
    const char* what;
    std::string uri;
    unsigned response;
    bool merged;
  } cases[] = {
      {"a folder", "file://" + b.path(), 0, true},
      {"cancelled", "file://" + b.path(), 1, false},
      {"no such folder", "file://" + b.path() + "/nothing", 0, false},
      {"not a file address", "https://example.org/", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new portal for each case, so the request count below starts from zero every time.
    testing_support::FakePortal portal(c.uri, c.response);
    if (portal.address().empty()) GTEST_SKIP() << portal.why();
    setenv("DBUS_SESSION_BUS_ADDRESS", portal.address().c_str(), 1);
    setenv("PATH", (bin.path() + ":/bin:/usr/bin").c_str(), 1);
    Install(kLocal, kOther);
    fs::remove(TheDrives().a / "SCALEPAD.DTA");
    const int status = Run(std::string("type b\ntype f\nsnapshot after\n") + (c.merged ? "key Enter\n" : "type e\n"));
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("SCALEPAD_DRIVE_B");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(portal.requests(), 1);
    EXPECT_TRUE(portal.askedForFolder());
    EXPECT_EQ(portal.title(), "SCALEPAD: the folder for drive B:");
    EXPECT_FALSE(testing_support::FileExists(bin / "ran"));
    EXPECT_EQ(Shows("after", "Synchronization Completed!"), c.merged);
    if (c.merged) {
      EXPECT_TRUE(Shows("after", "     2 records were added to your database"));
    } else {
      EXPECT_EQ(Database(), kLocal);
      EXPECT_TRUE(Shows("after", "Is the data to synchronize on drive \"A\" or drive \"B\"?"));
    }
  }
}

// Every disk-changing operation failing in turn, or the process stopping
// just before it: SCALEPAD.DTA is the whole old file or the whole new one.
TEST_F(SynchroniseTest, FailingOrInterruptedMergeNeverDamagesTheDatabase) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string script = kMergeScript + "key Enter\n";
  std::string merged;
  std::vector<std::string> operations;
  {
    Install(kLocal, kOther);
    setenv("SCALEPAD_FAULT_LOG", File("log").c_str(), 1);
    ASSERT_EQ(Run(script), 0);
    unsetenv("SCALEPAD_FAULT_LOG");
    merged = Database();
    std::ifstream log(File("log"));
    // Kept in memory because the log lies in the test folder, which the SetUp calls below delete.
    // Line n names the operation that fault or crash number n hits.
    for (std::string line; std::getline(log, line);) operations.push_back(line);
  }
  // With an empty log both loops below would run zero times and the test would pass without trying
  // anything.
  ASSERT_GE(operations.size(), 5u);
  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE(operations[n - 1]);
    SetUp();
    Install(kLocal, kOther);
    // Switched on only after Install, so the test's files are in place before the fault is armed.
    // SetUp clears it again for the next round.
    setenv("SCALEPAD_FAULT_AT", std::to_string(n).c_str(), 1);
    setenv("SCALEPAD_FAULT_CODE", "61", 1);
    Run(script);
    // A failure that is reported must leave the old file. Only the crash loop below also accepts
    // the merged one.
    EXPECT_EQ(Database(), kLocal);
    EXPECT_TRUE(Shows("result", "disk full"));
    EXPECT_EQ(ReadFile(TheDrives().a / "SCALEPAD.DTA"), kOther);
    // The backup may or may not exist yet, depending on how far the run came, but no other file
    // may remain.
    for (const std::string& f : Files()) EXPECT_TRUE(f == "SCALEPAD.DTA" || f == "SCALEPAD.BKK") << f;
  }
  unsetenv("SCALEPAD_FAULT_AT");
  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE("stop before " + operations[n - 1]);
    SetUp();
    Install(kLocal, kOther);
    setenv("SCALEPAD_CRASH_AT", std::to_string(n).c_str(), 1);
    // The simulated crash ends the whole process, so it happens in a child and the test runner
    // lives on to inspect the files.
    pid_t child = fork();
    if (child == 0) {
      Run(script);
      // Reached only if no crash came, and status 0 then fails the check for 99. _exit skips the
      // exit handlers and static destructors, which would otherwise delete the shared drive
      // folders under the parent.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 99);
    std::string now = Database();
    EXPECT_TRUE(now == kLocal || now == merged) << now;
  }
}

// A folder holding SCALEPAD.DTA and scalepad.dta: the merge reads and
// replaces one and the same file, and the other is left as it was.
TEST_F(SynchroniseTest, OfTwoSpellingsTheFileReadIsTheFileReplaced) {
  Install(kLocal, kOther);
  // Reading this file by mistake would show in the count: its single day and the diskette's three
  // make 4 weights, not 5.
  const std::string other = DatabaseBytes(150, "Ann", {{"01-01-1990", 100}});
  WriteFile(File("scalepad.dta"), other);
  ASSERT_EQ(Run(kMergeScript), 0);
  EXPECT_TRUE(Shows("result", "     5 weight recordings are now in your database"));
  EXPECT_EQ(ReadFile(File("SCALEPAD.BKK")), kLocal);
  EXPECT_EQ(Database().size(), 8u * 15);
  EXPECT_EQ(ReadFile(File("scalepad.dta")), other);
}

// A FIFO (or any file that is not a plain file) as the diskette's database
// is a file that cannot be read: the message comes at once.
TEST_F(SynchroniseTest, AFifoOnTheDisketteCannotBeRead) {
  WriteFile(File("SCALEPAD.DTA"), kLocal);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a plain open would hang the run.
  ASSERT_EQ(mkfifo((TheDrives().a / "SCALEPAD.DTA").c_str(), 0644), 0);
  ASSERT_EQ(Run("type a\nsnapshot cannot\nkey Enter\ntype e\n"), 0);
  EXPECT_TRUE(Shows("cannot", "Cannot read \"A:SCALEPAD.DTA\""));
  EXPECT_EQ(Database(), kLocal);
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

// The diskette's database swapped for a link to a database outside the
// drives, back and forth, during a few hundred merges: nothing from outside
// reaches the local database and nothing is made outside.
TEST_F(SynchroniseTest, ALinkSwappedInDuringTheMergeIsNeverFollowed) {
  TempDir outside;
  // The date occurs in neither kLocal nor kOther, so finding it later proves that the link was
  // followed. The name matches, so the merge would not be refused on that account.
  const std::string foreign = DatabaseBytes(140, "Ann", {{"01-01-1990", 100}});
  WriteFile(outside / "SCALEPAD.DTA", foreign);
  const std::string link = TheDrives().a / "SWAP";
  Install(kLocal, kOther);
  ASSERT_EQ(symlink((outside / "SCALEPAD.DTA").c_str(), link.c_str()), 0);
  int escapes = 0, merges = 0;
  {
    testing_support::LinkSwapper swapper(TheDrives().a / "SCALEPAD.DTA", link);
    for (int run = 0; swapper.MoreRounds(run); ++run) {
      // A round that meets the link gets the cannot-read message: Enter leaves it and "e" answers
      // the question that returns. A round that merges has no use for the last line.
      Run(kMergeScript + "type e\n");
      std::string now = Database();
      if (now.find("01-01-1990") != std::string::npos) ++escapes;
      if (now != kLocal) ++merges;
      // Each round starts from the unmerged file again, otherwise one merge would be counted in
      // all later rounds.
      WriteFile(File("SCALEPAD.DTA"), kLocal);
    }
    // Too few swaps would mean that the race was hardly tried.
    EXPECT_GT(swapper.swaps(), 100);
  }
  // SetUp removes only SCALEPAD.DTA from the shared diskette, so the link has to be cleared here,
  // once the swapper has gone out of scope.
  fs::remove(link);
  EXPECT_EQ(escapes, 0);
  EXPECT_GT(merges, 0);  // the race did not stop every merge
  EXPECT_EQ(ReadFile(outside / "SCALEPAD.DTA"), foreign);
  EXPECT_EQ(ReadFile(TheDrives().a / "SCALEPAD.DTA"), kOther);
}

}  // namespace
