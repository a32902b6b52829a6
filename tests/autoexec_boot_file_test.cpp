// The boot-file step of the installation, on real installs into a drive C
// that already holds an installation with a database (so the started copy
// opens the menu and Esc ends it).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The lines expected at the head of the boot file, with DOS line ends. The tests compare bytes, so
// case, blanks and line ends all count.
const std::string kLines = "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n";

// One simulated machine: a temporary drive C and a folder for screen snapshots. Each case builds
// its own, so files left by one run cannot affect the next.
struct Drive {
  TempDir c, snapshots;
  Drive() {
    WriteFile(c / "brodmark/scalepad/SCALEPAD.DTA",
              DatabaseBytes(150, "Ann",
                            {{"01-10-2024", 170}, {"01-11-2024", 169}, {"01-12-2024", 169},
                             {"01-13-2024", 168}, {"01-14-2024", 167}}));
  }
  // Runs the whole installation headless and returns its result. The settings become environment
  // variables of the run, which is how the fault test passes its switches.
  RunResult Install(const std::string& answer, const std::map<std::string, std::string>& settings = {}) {
    ProgramRun run;
    run.arguments = {"instal"};
    run.drives = {{'A', fs::path(DistPath("SCALEPAD.EXE")).parent_path().string()}, {'C', c.path()}};
    // The answer is spliced in after the first two keys and must end with a line feed, or it would
    // merge with the next command. The "answered" snapshot is taken before Enter moves on, so it
    // still shows the outcome of the boot-file question.
    run.script = "type Y\ntype A\n" + answer + "snapshot answered\nkey Enter\nsnapshot menu\nkey Esc\n";
    run.snapshots = snapshots.path();
    run.mouse = false;
    run.date = "01-20-2024";
    run.environment = settings;
    return RunHeadless(run);
  }
  bool Has(const std::string& name) const { return FileExists(c / name); }
  std::string Read(const std::string& name) const { return ReadFile(c / name); }
};

// Each case checks both files after a Yes: the boot file is the three lines plus the old text, and
// the saved copy is the old text alone.
TEST(AutoexecChange, OldLinesFollowTheThreeNewOnes) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // of AUTOEXEC.BAT; AUTOEXEC.SVD is `saved`
    std::string saved;
  };
  // The saved copy is a line-by-line rewrite and not a byte copy: a missing last line end is
  // added, single line feeds become CR LF, and a Ctrl-Z is dropped. The two "not ours" rows show
  // that the first line must match exactly, so a different case or a trailing blank still gets the
  // three lines added.
  const Case cases[] = {
      {"lines of a DOS boot file", "@ECHO OFF\r\nPATH C:\\DOS\r\n", kLines + "@ECHO OFF\r\nPATH C:\\DOS\r\n",
       "@ECHO OFF\r\nPATH C:\\DOS\r\n"},
      {"first line in lower case is not ours", "cd \\brodmark\\scalepad\r\nscalepad 0\r\ncd \\\r\n",
       kLines + "cd \\brodmark\\scalepad\r\nscalepad 0\r\ncd \\\r\n",
       "cd \\brodmark\\scalepad\r\nscalepad 0\r\ncd \\\r\n"},
      {"first line with a trailing blank is not ours", "CD \\BRODMARK\\SCALEPAD \r\n",
       kLines + "CD \\BRODMARK\\SCALEPAD \r\n", "CD \\BRODMARK\\SCALEPAD \r\n"},
      {"last line without a line end", "@ECHO OFF\r\nPROMPT $P$G", kLines + "@ECHO OFF\r\nPROMPT $P$G\r\n",
       "@ECHO OFF\r\nPROMPT $P$G\r\n"},
      {"a Ctrl-Z ends the file", "PROMPT $P$G\r\n\x1a", kLines + "PROMPT $P$G\r\n", "PROMPT $P$G\r\n"},
      {"commas, quotes, percent signs, empty lines",
       "SET LIST=a,b;c\r\n\r\nECHO \"%PATH%\" 100%, done\r\n  \r\n",
       kLines + "SET LIST=a,b;c\r\n\r\nECHO \"%PATH%\" 100%, done\r\n  \r\n",
       "SET LIST=a,b;c\r\n\r\nECHO \"%PATH%\" 100%, done\r\n  \r\n"},
      {"line feeds alone", "ECHO ONE\nECHO TWO\n", kLines + "ECHO ONE\r\nECHO TWO\r\n",
       "ECHO ONE\r\nECHO TWO\r\n"},
      {"an empty file", "", kLines, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Drive drive;
    WriteFile(drive.c / "AUTOEXEC.BAT", k.before);
    // An earlier saved copy is planted so that the check of AUTOEXEC.SVD also proves it is
    // replaced.
    WriteFile(drive.c / "AUTOEXEC.SVD", "an older saved copy");
    RunResult result = drive.Install("type y\n");
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), k.after);
    EXPECT_EQ(drive.Read("AUTOEXEC.SVD"), k.saved);
    EXPECT_FALSE(drive.Has("AUTOEXEC.$$$"));
    EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "answered", "modified \"AUTOEXEC.BAT\" file."));
    EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "answered",
                              "your old file has been saved as \"AUTOEXEC.SVD\""));
    // The menu snapshot shows that the installation went on to start the installed copy after
    // changing the boot file.
    EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "menu", "\"Esc\" to quit"));
  }
}

TEST(AutoexecChange, FilesLeftAsTheyWere) {
  struct Case {
    const char* name;
    const char* answer;
    std::string before;
  };
  // The first row answers Yes and still expects no change, so a repeated installation does not
  // stack the lines. The last row sends two keys that must not count as an answer, then a real No.
  const Case cases[] = {
      {"the first line is already ours", "type Y\n", kLines + "PATH C:\\DOS\r\n"},
      {"the answer is No", "type n\n", "@ECHO OFF\r\n"},
      {"Esc and Enter only bring the hint", "key Esc\nkey Enter\nsnapshot hint\ntype N\n", "@ECHO OFF\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Drive drive;
    WriteFile(drive.c / "AUTOEXEC.BAT", k.before);
    RunResult result = drive.Install(k.answer);
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), k.before);
    EXPECT_FALSE(drive.Has("AUTOEXEC.SVD"));
    // Only the script that takes a "hint" snapshot has one to look at.
    if (std::string(k.answer).find("hint") != std::string::npos) {
      EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "hint", " please enter \"Y\" or \"N\""));
    }
  }
}

TEST(AutoexecChange, NoBootFileGetsTheThreeLines) {
  Drive drive;
  RunResult result = drive.Install("type Y\n");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), kLines);
  EXPECT_FALSE(drive.Has("AUTOEXEC.SVD"));
  EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "answered", "created \"AUTOEXEC.BAT\" file."));
  // With no old file there is nothing to save, so the message must not mention a saved copy.
  EXPECT_FALSE(SnapshotShows(drive.snapshots.path(), "answered", "saved as"));
}

// A file of the user's own that happens to have the temporary's name is
// not the program's to overwrite: another name is taken, and it stays.
TEST(AutoexecChange, AUsersFileNamedLikeTheTemporarySurvives) {
  Drive drive;
  WriteFile(drive.c / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
  WriteFile(drive.c / "AUTOEXEC.$$$", "the user's own notes");
  RunResult result = drive.Install("type Y\n");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), kLines + "@ECHO OFF\r\n");
  EXPECT_EQ(drive.Read("AUTOEXEC.SVD"), "@ECHO OFF\r\n");
  EXPECT_EQ(drive.Read("AUTOEXEC.$$$"), "the user's own notes");
  // All names with the AUTOEXEC. prefix are collected, because a leftover temporary under another
  // name would escape a check of AUTOEXEC.$$$ alone. The list is sorted since directory order is
  // unspecified.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(drive.c.path()))
    if (e.path().filename().string().rfind("AUTOEXEC.", 0) == 0) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"AUTOEXEC.$$$", "AUTOEXEC.BAT", "AUTOEXEC.SVD"}));
}

// A boot file the user may not write (mode 0444) is write protected: the
// message says so and the file keeps its bytes and its mode. Root may write
// anything, so as root the installation runs as an unprivileged user.
TEST(AutoexecChange, AReadOnlyBootFileIsWriteProtectedAndLeftAlone) {
  Drive drive;
  const std::string boot = drive.c / "AUTOEXEC.BAT";
  WriteFile(boot, "@ECHO OFF\r\n");
  const uid_t nobody = 65534;
  // The unprivileged user must own both trees, or the run would fail for lack of access to the
  // folders and not because of the boot file's mode. The recursive iterator leaves out the top
  // folder itself, hence the separate chown.
  if (geteuid() == 0) {
    for (const std::string& top : {drive.c.path(), drive.snapshots.path()}) {
      ASSERT_EQ(chown(top.c_str(), nobody, nobody), 0);
      for (const auto& e : fs::recursive_directory_iterator(top))
        ASSERT_EQ(lchown(e.path().c_str(), nobody, nobody), 0);
    }
  }
  // Mode 0444 denies writing even to the file's owner, unless that is root.
  ASSERT_EQ(chmod(boot.c_str(), 0444), 0);
  // Privileges are dropped in a child process, because setuid from root cannot be undone and the
  // parent still has to check the results and clean up.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters: setgroups and setgid need root, so setuid comes last. Exit code 100 tells
    // the parent that the switch failed, which skips the test.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(100);
    // _exit ends the child without running destructors, so the Drive and its folders remain the
    // parent's to remove.
    _exit(drive.Install("type Y\n").status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "answered", "disk write protected"));
  EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), "@ECHO OFF\r\n");
  struct stat st;
  ASSERT_EQ(stat(boot.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions, so the comparison is with 0444
  // alone.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_FALSE(drive.Has("AUTOEXEC.$$$"));
}

// The n-th disk change of a clean run whose log line reads `what name`.
long OperationNumber(const std::string& log, const std::string& what, const std::string& name, int nth) {
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long n;
    std::string w, file;
    fields >> n >> w >> file;
    // The count drops only on a matching line, as && stops at the first false test. If the matches
    // are numbered 7 and 12, nth 2 returns 12; with too few matches the result is 0.
    if (w == what && file == name && --nth == 0) return n;
  }
  return 0;
}

// A disk that fails while the boot file is written never leaves it half
// written: the old file stays whole, and no temporary file is left.
TEST(AutoexecChange, AFailingDiskKeepsTheOldBootFile) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string before = "@ECHO OFF\r\nPATH C:\\DOS\r\n";
  std::string log;
  {
    // A run without faults logs its disk changes, and their numbers then tell the later runs where
    // to fail. Those runs must start from the same files and answer, or the numbers would point at
    // other operations.
    Drive clean;
    TempDir logs;
    WriteFile(clean.c / "AUTOEXEC.BAT", before);
    clean.Install("type Y\n", {{"SCALEPAD_FAULT_LOG", logs / "log"}});
    log = ReadFile(logs / "log");
  }
  struct Case {
    const char* name;
    long at;
    bool savedCopyWritten;
  };
  // The saved copy and the new boot file both pass through AUTOEXEC.$$$, so only the occurrence
  // tells them apart: its first write belongs to the saved copy, its fourth to the boot file, and
  // its second replace moves the boot file into place.
  const Case cases[] = {
      {"writing the saved copy", OperationNumber(log, "write", "c:\\AUTOEXEC.$$$", 1), false},
      {"writing the new boot file", OperationNumber(log, "write", "c:\\AUTOEXEC.$$$", 4), true},
      {"moving the new boot file in place", OperationNumber(log, "replace", "c:\\AUTOEXEC.$$$", 2), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Zero means the log has no such operation, so no fault would be aimed at the step under test.
    ASSERT_GT(k.at, 0) << log;
    Drive drive;
    WriteFile(drive.c / "AUTOEXEC.BAT", before);
    RunResult result = drive.Install(
        "type Y\n", {{"SCALEPAD_FAULT_AT", std::to_string(k.at)}, {"SCALEPAD_FAULT_CODE", "61"}});
    // A failed boot-file step must not fail the installation: the run still ends with status 0 and
    // reports the full disk on screen.
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_TRUE(SnapshotShows(drive.snapshots.path(), "answered", "disk full"));
    EXPECT_EQ(drive.Read("AUTOEXEC.BAT"), before);
    EXPECT_EQ(drive.Has("AUTOEXEC.SVD"), k.savedCopyWritten);
    // The saved copy can equal the old file byte for byte here because its lines already end in CR
    // LF.
    if (k.savedCopyWritten) { EXPECT_EQ(drive.Read("AUTOEXEC.SVD"), before); }
    EXPECT_FALSE(drive.Has("AUTOEXEC.$$$"));
  }
}

}  // namespace
