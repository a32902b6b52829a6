// Without any display to show the 640x480 screen on, SCALEPAD says so in the
// terminal, waits for a key and ends.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

TEST(NoDisplay, SaysSoInTheTerminalAndEnds) {
  TempDir c;
  ProgramRun run;
  run.drives = {{'C', c.path()}};
  // The window backend with nowhere to open a window; standard input is at its
  // end, which counts as the key.
  run.environment = {{"SCALEPAD_VIDEO", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  RunResult result = RunHeadless(run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("Your current computer configuration does not support VGA graphics!\n"
                                       "SCALEPAD requires VGA graphics to run.\n"
                                       "\n"
                                       "press any key to exit"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_FALSE(FileExists(c / "SCALEPAD.DTA"));
  EXPECT_FALSE(FileExists(c / "scalepad.dta"));
}

}  // namespace
