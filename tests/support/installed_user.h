// A test fixture for end-to-end runs of SCALEPAD.EXE: the program counts as
// installed on drive C, and the user works in C:\USER on 06-16-1995.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

class InstalledUserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // SCALEPAD.EXE headless in C:\USER with the command tail and script, for a
  // test to adjust before RunHeadless.
  ProgramRun UserRun(std::vector<std::string> arguments, const std::string& script) const;
  RunResult Run(std::vector<std::string> arguments, const std::string& script);
  bool Shows(const std::string& snapshot, const std::string& text) const;
  // The snapshot's non-blank rows, for failure messages.
  std::string Screen(const std::string& snapshot) const;
  // The bells rung in the runs so far, one line each ("bell HH:MM:SS.mmm").
  std::vector<std::string> Bells() const;

  TempDir driveC;
  TempDir snapshots;
};

}  // namespace testing_support
