// cmake --install: the installed tree, the launcher's own options, and an
// installation run through the launcher from the installed diskette.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/install.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Checks a finished installation from outside: the suite installs the build once into a temporary
// prefix, and the tests then read files there or run the installed launcher through a shell. The
// install status and the prefix are shared by the tests, which only read that tree. Whatever a
// test changes goes into its own temporary directories, passed to the launcher as settings. Input
// comes from a script file, and results are judged by exit status, captured output, named
// snapshots and files left on drive C.
class Installed : public ::testing::Test {
 protected:
  // Runs once before the first test, because an installation per test would be slow. The build
  // directory is taken as the parent of SCALEPAD_DIST, and the log lands inside the prefix, so it
  // goes away with it.
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    const std::string build = fs::path(SCALEPAD_DIST).parent_path().string();
    const std::string command = "cmake --install '" + build + "' --prefix '" + prefix_->path() +
                                "' > '" + prefix_->path() + "/install.log' 2>&1";
    status_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() { delete prefix_; }
  // A fatal failure here keeps the test body from running, so a failed install shows its log
  // instead of a trail of missing files.
  void SetUp() override { ASSERT_EQ(status_, 0) << ReadFile(*prefix_ / "install.log"); }

  static std::string Path(const std::string& name) { return *prefix_ / name; }
  // Runs the launcher with a clean environment plus `settings`; its
  // standard output goes into `out`.
  static int Launch(const std::string& arguments, const std::string& settings, const TempDir& work,
                    std::string& out) {
    // `settings` is pasted in unquoted so that the shell splits it into NAME=value words for env;
    // a value that may hold blanks needs its own quotes. The cd lets arguments name files in
    // `work` relatively, as "log.csv" does. Error output is captured along with standard output.
    const std::string command = "cd '" + work.path() + "' && env -i PATH=/usr/bin:/bin HOME='" +
                                work.path() + "' " + settings + " '" + Path("bin/scalepad") + "' " +
                                arguments + " > '" + work.path() + "/out' 2>&1";
    int status = std::system(command.c_str());
    out = ReadFile(work / "out");
    // std::system gives a wait status, not an exit code; -1 means the shell did not end by
    // exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static TempDir* prefix_;
  static int status_;
};

TempDir* Installed::prefix_ = nullptr;
// Not 0, so the tests cannot pass SetUp unless the install command has run.
int Installed::status_ = -1;

TEST_F(Installed, TreeHoldsTheDisketteTheLauncherAndTheDesktopFiles) {
  for (const char* name : distributionList) {
    SCOPED_TRACE(name);
    const std::string copy = Path(std::string("libexec/scalepad/") + name);
    ASSERT_TRUE(FileExists(copy));
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
    EXPECT_TRUE(ReadFile(copy) == ReadFile(DistPath(name)));
  }
  for (const char* program : {"bin/scalepad", "libexec/scalepad/SCALEPAD.EXE", "libexec/scalepad/CHARTOUT.EXE"})
    EXPECT_EQ(access(Path(program).c_str(), X_OK), 0) << program;
  const std::string entry = ReadFile(Path("share/applications/scalepad.desktop"));
  // The line feeds at both ends make this match a complete line, so extra arguments or a different
  // prefix would fail.
  EXPECT_NE(entry.find("\nExec=" + Path("bin/scalepad") + " m\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=" + Path("bin/scalepad") + " --open-folder\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=scalepad\n"), std::string::npos);
  const std::string autostart = ReadFile(Path("share/scalepad/autostart/scalepad-daily.desktop"));
  EXPECT_NE(autostart.find("\nExec=" + Path("bin/scalepad") + " --boot\n"), std::string::npos) << autostart;
  for (const char* size : {"32x32", "64x64"}) {
    const std::string icon = ReadFile(Path(std::string("share/icons/hicolor/") + size + "/apps/scalepad.png"));
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
  }
}

TEST_F(Installed, LauncherAnswersItsOptionsWithoutStartingTheProgram) {
  TempDir work;
  std::string out;
  EXPECT_EQ(Launch("--version", "", work, out), 0);
  EXPECT_EQ(out, "scalepad 2.22\n");
  EXPECT_EQ(Launch("--help", "", work, out), 0);
  EXPECT_NE(out.find("Usage: scalepad [COMMAND WORD]"), std::string::npos) << out;
}

// --import and --export-csv run the installed scalepad-data on drive C.
TEST_F(Installed, LauncherImportsAndExportsWithoutStartingTheProgram) {
  TempDir work, c;
  std::string out;
  EXPECT_EQ(Launch("--help", "", work, out), 0);
  EXPECT_NE(out.find("--import FILE [--kg|--lb] [--mdy|--dmy] [--name NAME --goal LBS]"), std::string::npos) << out;
  EXPECT_NE(out.find("--export-csv FILE"), std::string::npos) << out;
  WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.DTA", DatabaseBytes(150, "Ann", {{"06-15-1995", 160}}));
  // The unit stands only in the header; the import below passes no --kg.
  WriteFile(work / "log.csv", "Date,Weight (kg)\n1995-06-14,70\n");
  const std::string drive = "SCALEPAD_DATE=06-16-1995 SCALEPAD_DRIVE_C='" + c.path() + "'";
  EXPECT_EQ(Launch("--import log.csv", drive, work, out), 0) << out;
  EXPECT_NE(out.find("days added: 1"), std::string::npos) << out;
  EXPECT_EQ(Launch("--export-csv out.csv", drive, work, out), 0) << out;
  // 70 kg is 154.3 lb, kept as 154; the kilograms are worked out again from that, so 154 gives
  // 69.9 and not 70. The imported day sorts before the one already there.
  EXPECT_EQ(ReadFile(work / "out.csv"), "date,weight_lb,weight_kg\r\n1995-06-14,154,69.9\r\n1995-06-15,160,72.6\r\n");
}

// Drive A: is the installed diskette unless the user maps it himself.
TEST_F(Installed, LauncherMapsDriveAToTheInstalledDiskette) {
  TempDir work, c, snapshots;
  WriteFile(work / "script", "type Y\ntype A\ntype N\nsnapshot done\nkey Enter\n");
  // SCALEPAD_DRIVE_A is left out on purpose: the installation can find its files only if the
  // launcher supplies the drive.
  const std::string headless = "SCALEPAD_VIDEO=headless SCALEPAD_MOUSE=none SCALEPAD_INPUT='" +
                               (work / "script") + "' SCALEPAD_SNAPSHOTS='" + snapshots.path() +
                               "' SCALEPAD_DRIVE_C='" + c.path() + "'";
  std::string out;
  // The exit status is not checked, since the last Enter starts the installed copy and the script
  // holds no input for it.
  Launch("instal", headless, work, out);
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "done", "press any key to start SCALEPAD!")) << out;
  for (const char* name : distributionList) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(c / (std::string("BRODMARK/SCALEPAD/") + name)) == ReadFile(DistPath(name)));
  }

  // A fresh drive and snapshot folder, so nothing from the first installation can satisfy the
  // checks below.
  TempDir c2, snapshots2;
  WriteFile(work / "script", "type Y\ntype A\nsnapshot error\nkey Enter\nkey Esc\n");
  // SCALEPAD_DRIVE_A is now present but without a value. That counts as the user's own mapping, so
  // A: stays not ready. Enter leaves the error and Esc the program, hence status 0.
  const std::string unmapped = "SCALEPAD_VIDEO=headless SCALEPAD_MOUSE=none SCALEPAD_INPUT='" +
                               (work / "script") + "' SCALEPAD_SNAPSHOTS='" + snapshots2.path() +
                               "' SCALEPAD_DRIVE_C='" + c2.path() + "' SCALEPAD_DRIVE_A=";
  EXPECT_EQ(Launch("instal", unmapped, work, out), 0) << out;
  EXPECT_TRUE(SnapshotShows(snapshots2.path(), "error", " drive \"A\" not ready  --  is the drive door shut?"));
}

// "scalepad --boot" runs C:\AUTOEXEC.BAT through SCALEPAD's command processor,
// each program line in turn.
TEST_F(Installed, LauncherBootRunsTheBootFile) {
  TempDir work, c, snapshots;
  // Three program runs, each depending on the CD before it: the program on A: takes the database
  // of the current directory on C:. The last pair shows that the boot file goes on after the daily
  // run.
  WriteFile(c / "AUTOEXEC.BAT",
            "CD \\WORK\r\nA:\\SCALEPAD.EXE G\r\nCD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n"
            "CD \\OTHER\r\nA:\\SCALEPAD.EXE G\r\n");
  WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
  WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.DTA", DatabaseBytes(150, "Ann", {{"06-15-1995", 160}}));
  // Bob and Cy get the same weights, so only the name in the title tells which directory was used.
  const std::vector<std::pair<std::string, int>> weeks = {
      {"06-01-1995", 200}, {"06-08-1995", 198}, {"06-15-1995", 196}};
  WriteFile(c / "WORK/SCALEPAD.DTA", DatabaseBytes(150, "Bob", weeks));
  WriteFile(c / "OTHER/SCALEPAD.DTA", DatabaseBytes(150, "Cy", weeks));
  // One script feeds all three programs in turn: the first Enter ends Bob's graph, "L" and Enter
  // answer the daily question, and the last Enter ends Cy's graph.
  WriteFile(work / "script", "snapshot before\nkey Enter\nsnapshot question\ntype L\nsnapshot later\nkey Enter\n"
                             "snapshot after\nkey Enter\n");
  // The date is one day after Ann's last record, so today's weight is still due and the question
  // appears.
  const std::string headless = "SCALEPAD_VIDEO=headless SCALEPAD_MOUSE=none SCALEPAD_DATE=06-16-1995 "
                               "SCALEPAD_INPUT='" + (work / "script") + "' SCALEPAD_SNAPSHOTS='" +
                               snapshots.path() + "' SCALEPAD_DRIVE_C='" + c.path() + "'";
  std::string out;
  EXPECT_EQ(Launch("--boot", headless, work, out), 0) << out;
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "question", "Did you weigh yourself today Ann?")) << out;
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "later",
                            "The SCALEPAD program will ask for your weight if run again today."));
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "before", "Bob's Weights"));
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "after", "Cy's Weights"));

  // Without a boot file the launcher must report failure, status 1, rather than end quietly.
  TempDir empty;
  const std::string noBootFile = "SCALEPAD_VIDEO=headless SCALEPAD_DRIVE_C='" + empty.path() + "'";
  EXPECT_EQ(Launch("--boot", noBootFile, work, out), 1) << out;
  EXPECT_NE(out.find("bad command or file name"), std::string::npos) << out;
}

}  // namespace
