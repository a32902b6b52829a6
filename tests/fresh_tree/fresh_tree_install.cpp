// The tree as a newcomer gets it: its tracked files copied into an empty
// folder, built with the tests off (no GoogleTest), installed into a prefix
// and packaged for Debian. The installed program is started through its
// desktop entry with PATH emptied; scalepad --where is checked against the
// drive map; the package's contents, dependencies and lintian's verdict.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Runs a shell command; its output goes into `out`.
int Shell(const std::string& command, std::string& out, const std::string& log) {
  int status = std::system(("(" + command + ") > '" + log + "' 2>&1").c_str());
  out = ReadFile(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FreshTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir;
    const std::string& r = root_->path();
    std::string out;
    if (Shell("git -C '" SCALEPAD_SOURCE_DIR "' rev-parse --is-inside-work-tree", out,
              r + "/git.log") != 0) {
      skip_ = "the tree is not a git checkout: no list of its files to copy";
      return;
    }
    // The working tree's tracked files as they stand (uncommitted edits too),
    // read without writing to the repository.
    if (Shell("set -e; cd '" SCALEPAD_SOURCE_DIR "'; mkdir '" + r + "/src'; "
              "git ls-files -z > '" + r + "/files'; echo \"$(tr -cd '\\0' < '" + r +
              "/files' | wc -c) tracked files\"; tar --null --ignore-failed-read -T '" + r +
              "/files' -cf - | tar -x -C '" + r + "/src'",
              out, r + "/copy.log") != 0) {
      setup_ = "copying the tree failed:\n" + out;
      return;
    }
    const std::string jobs = std::to_string(std::max(2u, std::thread::hardware_concurrency()));
    // One build for both: the install takes its prefix at install time, the
    // package installs under /usr.
    if (Shell("cmake -S '" + r + "/src' -B '" + r + "/build' -DCMAKE_BUILD_TYPE=Release "
              "-DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr -DSCALEPAD_WERROR=ON && "
              "cmake --build '" + r + "/build' -j" + jobs + " && "
              "cmake --install '" + r + "/build' --prefix '" + r + "/prefix' && "
              "cd '" + r + "/build' && cpack -G DEB",
              out, r + "/build.log") != 0) {
      setup_ = "the build, install or package failed:\n" + out;
    }
  }
  static void TearDownTestSuite() { delete root_; }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(setup_, "");
  }

  static std::string At(const std::string& name) { return *root_ / name; }
  // The launcher with nothing but `settings` in its environment (PATH
  // emptied unless the settings name one), started from `work`.
  static int Launch(const std::string& command, const std::string& settings,
                    const TempDir& work, std::string& out) {
    return Shell("cd '" + work.path() + "' && env -i PATH= " + settings + " " + command, out,
                 work / "out");
  }

  static TempDir* root_;
  static std::string setup_, skip_;
};

TempDir* FreshTree::root_ = nullptr;
std::string FreshTree::setup_, FreshTree::skip_;

TEST_F(FreshTree, BuildsWithoutTheTestsAndInstallsNoDebugInformation) {
  EXPECT_EQ(ReadFile(At("build/CMakeCache.txt")).find("GTest"), std::string::npos);
  EXPECT_FALSE(FileExists(At("build/tests")));
  for (const char* program : {"SCALEPAD.EXE", "CHARTOUT.EXE"}) {
    const std::string bytes = ReadFile(At(std::string("prefix/libexec/scalepad/") + program));
    ASSERT_FALSE(bytes.empty()) << program;
    EXPECT_EQ(bytes.find(".debug_info"), std::string::npos) << program;
  }
}

// The menu entry's Exec line, as the desktop runs it, with no PATH: the
// first start installs SCALEPAD into C: and starts the installed copy.
TEST_F(FreshTree, DesktopEntryStartsTheInstalledProgramWithoutPath) {
  const std::string entry = ReadFile(At("prefix/share/applications/scalepad.desktop"));
  const size_t at = entry.find("\nExec=");
  ASSERT_NE(at, std::string::npos) << entry;
  const std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
  ASSERT_EQ(exec, At("prefix/bin/scalepad") + " m");
  // The log-in entry is skipped once the launcher it names is gone.
  const std::string daily = ReadFile(At("prefix/share/scalepad/autostart/scalepad-daily.desktop"));
  EXPECT_NE(daily.find("\nTryExec=" + At("prefix/bin/scalepad") + "\n"), std::string::npos) << daily;

  TempDir work, c, snapshots;
  WriteFile(work / "script",
            "type Y\ntype Y\ntype A\ntype N\nsnapshot start\nkey Enter\nsnapshot first\n");
  std::string out;
  Launch(exec, "HOME='" + work.path() + "' SCALEPAD_VIDEO=headless SCALEPAD_INPUT='" +
                   (work / "script") + "' SCALEPAD_SNAPSHOTS='" + snapshots.path() +
                   "' SCALEPAD_DRIVE_C='" + c.path() + "'",
         work, out);
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "start", "press any key to start SCALEPAD!")) << out;
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "first", "I did not find your SCALEPAD database file"));
  EXPECT_TRUE(ReadFile(c / "BRODMARK/SCALEPAD/SCALEPAD.EXE") ==
              ReadFile(At("prefix/libexec/scalepad/SCALEPAD.EXE")));
}

TEST_F(FreshTree, WhereNamesTheFoldersOfTheDriveMap) {
  TempDir work, home, xdg, c, installed, bin;
  MakeDirectories(installed / "brodmark/ScalePad");
  const std::string launcher = "'" + At("prefix/bin/scalepad") + "'";
  const std::string real = fs::canonical(installed.path()).string();
  struct Case {
    std::string settings, output;
    int status;
  } cases[] = {
      {"SCALEPAD_DRIVE_C='" + c.path() + "' HOME='" + home.path() + "'",
       "C:                    " + fs::canonical(c.path()).string() + "\n"
       "C:\\BRODMARK\\SCALEPAD  " + fs::canonical(c.path()).string() + "/BRODMARK/SCALEPAD"
       "  (not installed yet: \"scalepad install\")\n", 0},
      // The install directory is found whatever the case of its names.
      {"SCALEPAD_DRIVE_C='" + installed.path() + "'",
       "C:                    " + real + "\nC:\\BRODMARK\\SCALEPAD  " + real + "/brodmark/ScalePad\n", 0},
      {"XDG_DATA_HOME='" + xdg.path() + "' HOME='" + home.path() + "'",
       "C:                    " + xdg.path() + "/scalepad/C\nC:\\BRODMARK\\SCALEPAD  " + xdg.path() +
       "/scalepad/C/BRODMARK/SCALEPAD  (not installed yet: \"scalepad install\")\n", 0},
      {"HOME='" + home.path() + "'",
       "C:                    " + home.path() + "/.local/share/scalepad/C\nC:\\BRODMARK\\SCALEPAD  " +
       home.path() + "/.local/share/scalepad/C/BRODMARK/SCALEPAD  (not installed yet: \"scalepad install\")\n", 0},
      {"SCALEPAD_DRIVE_C= HOME='" + home.path() + "'",
       "scalepad: drive C: is not mapped (SCALEPAD_DRIVE_C names no folder)\n", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.settings);
    std::string out;
    EXPECT_EQ(Launch(launcher + " --where", test.settings, work, out), test.status);
    EXPECT_EQ(out, test.output);
  }

  // The menu entry's action opens the install directory in the file manager.
  WriteFile(bin / "xdg-open", "#!/bin/sh\necho \"opened $1\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::string out;
  EXPECT_EQ(Launch(launcher + " --open-folder", "PATH='" + bin.path() + "' SCALEPAD_DRIVE_C='" +
                                                    installed.path() + "'", work, out), 0);
  EXPECT_EQ(out, "opened " + real + "/brodmark/ScalePad\n");
}

TEST_F(FreshTree, DebianPackageHoldsTheProgramAndPassesLintian) {
  const std::string deb = At("build/scalepad_" + std::string(SCALEPAD_VERSION) + "_") + "*.deb";
  std::string contents, fields, desktop;
  ASSERT_EQ(Shell("dpkg-deb --contents " + deb, contents, At("contents.log")), 0) << contents;
  for (const char* path : {"./usr/bin/scalepad", "./usr/libexec/scalepad/SCALEPAD.EXE",
                           "./usr/libexec/scalepad/CHARTOUT.EXE", "./usr/libexec/scalepad/EXAMPLE.DTA",
                           "./usr/share/applications/scalepad.desktop",
                           "./usr/share/icons/hicolor/64x64/apps/scalepad.png",
                           "./usr/share/scalepad/autostart/scalepad-daily.desktop",
                           "./usr/share/man/man1/scalepad.1.gz", "./usr/share/doc/scalepad/copyright",
                           "./usr/share/metainfo/example.brodmark.scalepad.metainfo.xml"}) {
    EXPECT_NE(contents.find(std::string(" ") + path + "\n"), std::string::npos) << path;
  }
  ASSERT_EQ(Shell("dpkg-deb --field " + deb + " Depends Recommends", fields, At("fields.log")), 0);
  for (const char* needed : {"libsdl2-2.0-0", "libpng16-16", "Recommends: cups-client"})
    EXPECT_NE(fields.find(needed), std::string::npos) << fields;
  ASSERT_EQ(Shell("dpkg-deb --fsys-tarfile " + deb + " | tar -xO ./usr/share/applications/scalepad.desktop",
                  desktop, At("desktop.log")), 0);
  EXPECT_NE(desktop.find("\nExec=/usr/bin/scalepad m\n"), std::string::npos) << desktop;
  const std::string unpacked = At("unpacked");
  ASSERT_EQ(Shell("dpkg-deb -x " + deb + " '" + unpacked + "'", fields, At("unpack.log")), 0) << fields;
  EXPECT_NE(ReadFile(unpacked + "/usr/share/scalepad/autostart/scalepad-daily.desktop")
                .find("\nTryExec=/usr/bin/scalepad\n"), std::string::npos);

  // The software centres' description names the menu entry and passes the
  // validator; every program is built hardened (control-flow protection
  // needs a C library built for it, which Debian 12's is not).
  const std::string metainfo = unpacked + "/usr/share/metainfo/example.brodmark.scalepad.metainfo.xml";
  EXPECT_NE(ReadFile(metainfo).find("<launchable type=\"desktop-id\">scalepad.desktop</launchable>"),
            std::string::npos);
  std::string report;
  if (Shell("command -v appstreamcli", report, At("which.log")) == 0) {
    EXPECT_EQ(Shell("appstreamcli validate --no-net '" + metainfo + "'", report, At("appstream.log")), 0)
        << report;
  }
  if (Shell("command -v hardening-check", report, At("which.log")) == 0) {
    // The launcher bin/scalepad is a script; these are the package's programs.
    for (const char* program : {"SCALEPAD.EXE", "CHARTOUT.EXE", "scalepad-data", "scalepad-where"}) {
      const std::string path = unpacked + "/usr/libexec/scalepad/" + program;
      ASSERT_EQ(ReadFile(path).rfind("\x7f" "ELF", 0), 0u) << program;
      EXPECT_EQ(Shell("hardening-check --nocfprotection '" + path + "'", report, At("hardening.log")), 0)
          << report;
      for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                               "Fortify Source functions: yes", "Read-only relocations: yes",
                               "Immediate binding: yes"})
        EXPECT_NE(report.find(line), std::string::npos) << program << ": " << report;
    }
  }

  std::string lintian;
  if (Shell("command -v lintian", lintian, At("which.log")) != 0) GTEST_SKIP() << "lintian is not installed";
  EXPECT_EQ(Shell("lintian --display-info " + deb, lintian, At("lintian.log")), 0) << lintian;
  EXPECT_EQ(("\n" + lintian).find("\nE: "), std::string::npos) << lintian;
  EXPECT_EQ(lintian.find("hardening-"), std::string::npos) << lintian;
}

}  // namespace
