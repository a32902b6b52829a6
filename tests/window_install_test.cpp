// The installation in the real window: a new user starts SCALEPAD.EXE from
// the diskette in A: with an empty C:, accepts the offer, copies the
// distribution, lets it change AUTOEXEC.BAT and starts the installed copy.
// The same keys run headless first; every moment of the window must equal
// its headless snapshot, and both runs must leave the same drive C.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/install.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kInstalled = "BRODMARK/SCALEPAD";
const std::string kBootLines = "CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\nCD \\\r\n";

// The copy pauses a second after each of the 28 files, in real time in the window.
constexpr double kCopySeconds = 45;

const std::vector<FlowStep> kSteps = {
    MomentStep("offer", {"The SCALEPAD program has not been installed yet", "SCALEPAD can automatically self install",
                         "press \"Y\" if you want SCALEPAD to self install"}),
    TypeStep("Y"),
    MomentStep("welcome", {"Ready to install SCALEPAD for DOS . . .", "to install SCALEPAD for DOS now"}),
    TypeStep("Y"),
    MomentStep("drive", {"Is the Installation Software in drive \"A\", \"B\", \"C\", \"D\", or \"E\"?"}),
    TypeStep("A"),
    MomentStep("autoexec", {"The SCALEPAD software has been copied to your hard disk!",
                            "Do you want SCALEPAD to modify your AUTOEXEC.BAT file?  {Y/N}"},
               kCopySeconds),
    TypeStep("Y"),
    // A C: without a boot file gets a new one with the three lines.
    MomentStep("done", {"created \"AUTOEXEC.BAT\" file.", "press any key to start SCALEPAD!"}),
    KeyStep("Enter"),
    // The installed copy, in a window of its own, finds no database: the first run.
    MomentStep("started", {"I did not find your SCALEPAD database file and assume that", "press any key to continue"},
               10),
};

class WindowInstall : public WindowTest {};

TEST_F(WindowInstall, FromTheDisketteIntoAnEmptyDriveCInTheWindowAsHeadless) {
  const std::string a = root_ / "A", windowC = root_ / "window/C", headlessC = root_ / "headless/C",
                    shots = root_ / "shots";
  MakeDirectories(a);
  for (const char* name : distributionList) fs::copy_file(DistPath(name), a + "/" + name);
  MakeDirectories(windowC);
  MakeDirectories(headlessC);
  MakeDirectories(shots);
  date_ = "01-20-2024";

  ProgramRun run;
  run.program = fs::relative(a + "/SCALEPAD.EXE", SCALEPAD_DIST).string();
  run.workingDirectory = a;
  run.drives = {{'A', a}, {'C', headlessC}};
  run.script = FlowScript(kSteps);
  run.snapshots = shots;
  run.date = date_;
  run.mouse = false;
  RunResult headless = RunHeadless(run, 60);
  ASSERT_EQ(headless.status, 3) << "the script runs out in the first run\n" << headless.standardError;

  Start({a + "/SCALEPAD.EXE"}, {{'A', a}, {'C', windowC}}, a);
  ASSERT_TRUE(FindWindow());
  Play(kSteps, shots);
  StopProgram();

  for (const std::string& c : {windowC, headlessC}) {
    SCOPED_TRACE(c);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(c + "/" + kInstalled)) files += entry.is_regular_file();
    EXPECT_EQ(files, 28);
    for (const char* name : distributionList) {
      SCOPED_TRACE(name);
      const std::string copy = c + "/" + kInstalled + "/" + name;
      ASSERT_TRUE(FileExists(copy));
      EXPECT_TRUE(ReadFile(copy) == ReadFile(DistPath(name)));
    }
    EXPECT_EQ(ReadFile(c + "/AUTOEXEC.BAT"), kBootLines);
    EXPECT_FALSE(FileExists(c + "/AUTOEXEC.SVD"));
  }
}

}  // namespace
