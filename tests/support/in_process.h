// Running program code inside a test process on the headless backend.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

struct HeadlessStart {
  std::string script{};    // the input script file ("" = none: an empty script)
  std::string snapshots{}; // folder for snapshots ("" = none)
  std::string date{};      // SCALEPAD_DATE ("" = the real date)
  bool mouse = false;      // false: SCALEPAD_MOUSE=none
  std::string program = "SCALEPAD.EXE";  // the name the program runs as
  // Further settings (drives, ports, fault log), set before the start; an
  // empty value is set empty, which unmaps a drive or port.
  std::vector<std::pair<std::string, std::string>> settings{};
};

// Starts the headless backend as a program of ours would be started, with
// the drive, port and fault-injection settings read afresh.
void StartHeadless(const HeadlessStart& start);

// A test that starts the headless backend on a script of its own, written
// into a folder that goes with the test.
class HeadlessTest : public ::testing::Test {
 protected:
  // Writes the script and starts on it (start.script is set to its file).
  void StartOnScript(const std::string& script, HeadlessStart start = {});
  TempDir scratch;
};

}  // namespace testing_support
