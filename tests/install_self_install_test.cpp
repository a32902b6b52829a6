// The installation from end to end: the real program, headless, from a
// diskette (or a hard-disk directory) into drive C, and the started copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include "install/install.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kInstalled = "BRODMARK/SCALEPAD";  // as the installer creates it

std::string DistFolder() { return fs::path(DistPath("SCALEPAD.EXE")).parent_path().string(); }

RunResult RunInstall(ProgramRun run, const std::string& script, const TempDir& snapshots) {
  run.arguments = {"instal"};
  run.script = script;
  run.snapshots = snapshots.path();
  run.mouse = false;
  run.date = "01-20-2024";
  return RunHeadless(run);
}

// Snapshot rows end at their last non-blank cell.
bool Shows(const TempDir& snapshots, const std::string& name, std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return SnapshotShows(snapshots.path(), name, text);
}

bool Empty(const std::string& folder) { return fs::is_empty(folder); }

void ExpectInstalled(const std::string& driveC) {
  for (const char* name : distributionList) {
    SCOPED_TRACE(name);
    const std::string copy = driveC + "/" + kInstalled + "/" + name;
    ASSERT_TRUE(FileExists(copy));
    EXPECT_TRUE(ReadFile(copy) == ReadFile(DistPath(name)));
  }
}

TEST(Distribution, EveryListedFileIsInTheDistributionFolder) {
  EXPECT_STREQ(distributionList[1], "SCALEPAD.EXE");
  EXPECT_STREQ(distributionList[3], "CHARTOUT.EXE");
  EXPECT_STREQ(distributionList[7], "PRINTERS.TXT");
  EXPECT_STREQ(distributionList[8], "PRINTDRV.LIB");
  EXPECT_STREQ(distributionList[27], "EXAMPLE.DTA");
  for (const char* name : distributionList) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(FileExists(DistPath(name)));
    const std::string bytes = ReadFile(DistPath(name));
    EXPECT_FALSE(bytes.empty());
    const std::string n = name;
    if (n.ends_with(".TXT") || n.ends_with(".BAT") || n.ends_with(".ADD") || n.ends_with(".DIZ")) {
      for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') { ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i; }
    }
  }
  // A real icon: an icon directory of images 32 and 16 pixels wide, 16 colours.
  const std::string icon = ReadFile(DistPath("SCALEPAD.ICO"));
  ASSERT_GE(icon.size(), 38u);
  EXPECT_EQ(icon.substr(0, 6), std::string("\0\0\1\0\2\0", 6));
  EXPECT_EQ(static_cast<unsigned char>(icon[6]), 32);
  EXPECT_EQ(static_cast<unsigned char>(icon[22]), 16);
  EXPECT_EQ(ReadFile(DistPath("SCALEPAD.PNG")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(ReadFile(DistPath("AUTOEXEC.ADD")), "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n");
}

// From the diskette in A:, and from the current directory of a hard disk D:
// that holds a copy of it.
TEST(SelfInstall, WholeInstallationIntoAnEmptyDriveC) {
  for (char source : {'A', 'D'}) {
    SCOPED_TRACE(source);
    TempDir c, d, snapshots;
    ProgramRun run;
    run.drives = {{'C', c.path()}};
    if (source == 'A') {
      run.drives['A'] = DistFolder();
    } else {
      for (const char* name : distributionList) WriteFile(d / name, ReadFile(DistPath(name)));
      run.drives['D'] = d.path();
    }
    RunResult result = RunInstall(run,
                           "snapshot welcome\ntype Y\nsnapshot drive\ntype " + std::string(1, source) +
                               "\nsnapshot question\ntype Y\nsnapshot done\nkey Enter\nsnapshot started\n",
                           snapshots);
    EXPECT_TRUE(Shows(snapshots, "welcome", "Ready to install SCALEPAD for DOS . . ."));
    EXPECT_TRUE(Shows(snapshots, "drive",
                              "Is the Installation Software in drive \"A\", \"B\", \"C\", \"D\", or \"E\"?"));
    EXPECT_TRUE(Shows(snapshots, "question",
                              "Do you want SCALEPAD to modify your AUTOEXEC.BAT file?  {Y/N}"));
    EXPECT_TRUE(Shows(snapshots, "done", "press any key to start SCALEPAD!"));
    ExpectInstalled(c.path());
    // A fresh C: had no boot file: it is created with the three lines.
    EXPECT_EQ(ReadFile(c / "AUTOEXEC.BAT"), "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n");
    EXPECT_FALSE(FileExists(c / "AUTOEXEC.SVD"));
    // The started copy finds itself installed and no database in its
    // directory: the first run begins (and waits for input the script lacks).
    EXPECT_TRUE(Shows(snapshots, "started", "I did not find your SCALEPAD database file"));
    EXPECT_EQ(result.status, 3) << result.standardError;
  }
}

// A second installation copies every file again, keeps the directories and
// the user's database, and the started copy opens the menu.
TEST(SelfInstall, OverAnExistingInstallationStartsTheMenu) {
  TempDir c, snapshots;
  const std::string database = DatabaseBytes(
      150, "Ann", {{"01-10-2024", 170}, {"01-11-2024", 169}, {"01-12-2024", 169}, {"01-13-2024", 168},
                   {"01-14-2024", 167}});
  WriteFile(c / kInstalled + "/SCALEPAD.DTA", database);
  WriteFile(c / kInstalled + "/README.TXT", "an old version of the file, longer than the new one" +
                                                std::string(5000, 'x'));
  const std::string boot = "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\nPATH C:\\DOS\r\n";
  WriteFile(c / "AUTOEXEC.BAT", boot);
  ProgramRun run;
  run.drives = {{'A', DistFolder()}, {'C', c.path()}};
  RunResult result =
      RunInstall(run, "type Y\ntype A\ntype Y\nsnapshot done\nkey Enter\nsnapshot menu\nkey Esc\n", snapshots);
  EXPECT_EQ(result.status, 0) << result.standardError;
  ExpectInstalled(c.path());
  EXPECT_EQ(ReadFile(c / kInstalled + "/SCALEPAD.DTA"), database);
  EXPECT_TRUE(Shows(snapshots, "done", "modified \"AUTOEXEC.BAT\" file."));
  EXPECT_EQ(ReadFile(c / "AUTOEXEC.BAT"), boot);
  EXPECT_FALSE(FileExists(c / "AUTOEXEC.SVD"));
  EXPECT_TRUE(Shows(snapshots, "menu", "\"Esc\" to quit"));
}

TEST(SelfInstall, LeavingWithoutInstallingTouchesNothing) {
  struct Case {
    const char* name;
    const char* script;
    const char* shown;  // in snapshot "last", "" for nothing to check
  };
  const Case cases[] = {
      {"Esc at the welcome screen", "snapshot last\nkey Esc\n", "press \"Esc\" to exit"},
      {"Esc at the drive question", "type Y\nkey Esc\n", ""},
      {"the information pages, then the welcome again",
       "type X\nkey Enter\nkey Enter\nsnapshot page\nkey Enter\nsnapshot last\nkey Esc\n",
       "Ready to install SCALEPAD for DOS . . ."},
      {"another key first gives the hint", "type Y\ntype X\nkey Enter\nsnapshot last\nkey Esc\n",
       " please press \"A\", \"B\", \"C\", \"D\", \"E\", or \"Esc\" "},
      {"hard disk D without the programs", "type Y\ntype D\nsnapshot last\nkey Enter\n",
       "When you are not installing from a floppy, you must log"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir c, d, snapshots;
    WriteFile(d / "README.TXT", "not the programs");
    ProgramRun run;
    run.drives = {{'A', DistFolder()}, {'C', c.path()}, {'D', d.path()}};
    RunResult result = RunInstall(run, k.script, snapshots);
    EXPECT_EQ(result.status, 0) << result.standardError;
    if (*k.shown) { EXPECT_TRUE(Shows(snapshots, "last", k.shown)); }
    if (FileExists(snapshots / "page.txt")) { EXPECT_TRUE(Shows(snapshots, "page", "Normal use of SCALEPAD:")); }
    EXPECT_TRUE(Empty(c.path()));
  }
}

TEST(SelfInstall, MissingDisketteAsksForTheDriveAgain) {
  TempDir c, snapshots;
  ProgramRun run;
  run.drives = {{'C', c.path()}};  // no diskette: A: is not mapped
  RunResult result =
      RunInstall(run, "type Y\ntype A\nsnapshot error\nkey Enter\nsnapshot again\nkey Esc\n", snapshots);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(Shows(snapshots, "error",
                            " drive \"A\" not ready  --  is the drive door shut? "));
  EXPECT_TRUE(Shows(snapshots, "error", " press any key to continue "));
  EXPECT_TRUE(Shows(snapshots, "again", "Is the Installation Software in drive"));
  EXPECT_FALSE(FileExists(c / kInstalled + "/README.TXT"));
}

// Faults of drive C, injected into the file layer (permission bits do not
// stop a root user). Disk changes: 1 and 2 make the directories, 3 marks
// the copy as under way.
TEST(SelfInstall, FaultsOfDriveC) {
  SKIP_WITHOUT_FAULT_INJECTION();
  struct Case {
    const char* at;
    const char* code;
    const char* line;
  };
  const Case copyErrors[] = {
      {"3", "70", " drive \"C\" is write protected! "},
      {"3", "61", "drive \"C\" is full!"},
  };
  for (const Case& k : copyErrors) {
    SCOPED_TRACE(k.line);
    TempDir c, snapshots;
    ProgramRun run;
    run.drives = {{'A', DistFolder()}, {'C', c.path()}};
    run.environment = {{"SCALEPAD_FAULT_AT", k.at}, {"SCALEPAD_FAULT_CODE", k.code}};
    // The user mends the fault, presses a key, and answers the drive again.
    RunResult result = RunInstall(run,
                           "type Y\ntype A\nsnapshot error\nkey Enter\nsnapshot again\ntype A\n"
                           "type N\nkey Enter\nsnapshot started\n",
                           snapshots);
    EXPECT_TRUE(Shows(snapshots, "error", k.line));
    EXPECT_TRUE(Shows(snapshots, "again", "Is the Installation Software in drive"));
    ExpectInstalled(c.path());
    EXPECT_FALSE(FileExists(c / "AUTOEXEC.BAT"));  // "N": no boot file
    EXPECT_TRUE(Shows(snapshots, "started", "I did not find your SCALEPAD database file"));
    EXPECT_EQ(result.status, 3) << result.standardError;
  }

  // Making the directories is not the copier's: the global handler reports
  // it and the program ends.
  TempDir c, snapshots;
  ProgramRun run;
  run.drives = {{'A', DistFolder()}, {'C', c.path()}};
  run.environment = {{"SCALEPAD_FAULT_AT", "1"}, {"SCALEPAD_FAULT_CODE", "70"}};
  RunResult result = RunInstall(run, "type Y\ntype A\nsnapshot error\nkey Enter\n", snapshots);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(Shows(snapshots, "error", "disk write protected"));
  EXPECT_TRUE(Empty(c.path()));
}

// The operation numbers of a run's fault log whose line holds `text`.
std::vector<long> StepsOn(const std::string& log, const std::string& text) {
  std::vector<long> steps;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find(text) != std::string::npos) steps.push_back(std::stol(line));
  return steps;
}

// An installation cut short in the middle of PRINTERS.TXT (a kill; a closed
// window stops between two files and leaves less) is offered for completion
// at the next start: "Y" copies what is missing or cut, and only that.
TEST(SelfInstall, ACopyCutShortIsCompletedAtTheNextStart) {
  SKIP_WITHOUT_FAULT_INJECTION();
  TempDir reference, logs;
  ProgramRun run;
  run.drives = {{'A', DistFolder()}, {'C', reference.path()}};
  run.environment = {{"SCALEPAD_FAULT_LOG", logs / "reference"}};
  TempDir ignored;
  RunInstall(run, "type Y\ntype A\ntype N\nkey Enter\n", ignored);
  const std::vector<long> printers = StepsOn(ReadFile(logs / "reference"), "write C:\\BRODMARK\\SCALEPAD\\PRINTERS.TXT");
  ASSERT_FALSE(printers.empty());

  for (const char* answer : {"x", "Y"}) {
    SCOPED_TRACE(answer);
    TempDir c, snapshots;
    MakeDirectories(c / "USER");
    run.drives['C'] = c.path();
    run.environment = {{"SCALEPAD_CRASH_AT", std::to_string(printers.front())}};
    EXPECT_EQ(RunInstall(run, "type Y\ntype A\n", snapshots).status, 99);
    ASSERT_TRUE(FileExists(c / kInstalled + "/SCALEPAD.EXE"));
    ASSERT_NE(ReadFile(c / kInstalled + "/PRINTERS.TXT"), ReadFile(DistPath("PRINTERS.TXT")));
    ASSERT_FALSE(FileExists(c / kInstalled + "/EXAMPLE.DTA"));

    // The next start, as the user's daily one from C:\USER.
    ProgramRun next = run;
    next.arguments = {};
    next.workingDirectory = c / "USER";
    next.script = std::string("snapshot offer\ntype ") + answer +
                  "\nsnapshot drive\ntype A\ntype N\nsnapshot done\nkey Enter\nsnapshot started\n";
    next.snapshots = snapshots.path();
    next.environment = {{"SCALEPAD_FAULT_LOG", logs / answer}};
    next.date = "01-20-2024";
    next.mouse = false;
    RunResult r = RunHeadless(next);
    EXPECT_TRUE(Shows(snapshots, "offer",
                      "The installation of SCALEPAD into \"C:\\BRODMARK\\SCALEPAD\" was not finished:"));
    EXPECT_TRUE(Shows(snapshots, "offer", "20 of its 28 files are missing."));
    EXPECT_TRUE(Shows(snapshots, "offer", "press \"Y\" if you want SCALEPAD to complete the installation"));
    if (std::string(answer) == "x") {
      // The run goes on without it (to the first run here); the offer stays for the next start.
      EXPECT_TRUE(Shows(snapshots, "drive", "I did not find your SCALEPAD database file"));
      EXPECT_TRUE(FileExists(c / kInstalled + "/INSTALL.$$$"));
      EXPECT_FALSE(FileExists(c / kInstalled + "/EXAMPLE.DTA"));
      continue;
    }
    EXPECT_TRUE(Shows(snapshots, "drive", "Is the Installation Software in drive"));
    EXPECT_TRUE(Shows(snapshots, "done", "press any key to start SCALEPAD!"));
    EXPECT_TRUE(Shows(snapshots, "started", "I did not find your SCALEPAD database file"));
    EXPECT_EQ(r.status, 3) << r.standardError;
    ExpectInstalled(c.path());
    EXPECT_FALSE(FileExists(c / kInstalled + "/INSTALL.$$$"));
    // The files copied whole before the cut were left as they were.
    const std::string log = ReadFile(logs / answer);
    EXPECT_TRUE(StepsOn(log, "C:\\BRODMARK\\SCALEPAD\\README.TXT").empty());
    EXPECT_TRUE(StepsOn(log, "C:\\BRODMARK\\SCALEPAD\\SCALEPAD.EXE").empty());
    EXPECT_FALSE(StepsOn(log, "C:\\BRODMARK\\SCALEPAD\\PRINTERS.TXT").empty());
    // The folders made for the user are private.
    EXPECT_EQ(fs::status(c / "BRODMARK").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(c / kInstalled).permissions(), fs::perms::owner_all);
  }
}

}  // namespace
