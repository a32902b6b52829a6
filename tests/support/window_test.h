// The set-up every real-window test shares: an X server of the test's own
// (openbox on it when asked), one program at a time started on it with the
// window settings, and its window waited for.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace testing_support {

using Days = std::vector<std::pair<std::string, int>>;

// Ann's twelve weights, 06-01-1995 to 06-12-1995, from 160 down.
Days TwelveDays();
// Drive C with the whole distribution in C:\BRODMARK\SCALEPAD and Ann's
// database (goal 150, the days and the printer settings) in C:\USER.
void InstallForAnn(const std::string& c, const Days& days = TwelveDays(), const std::string& printer = "");

class WindowTest : public ::testing::Test {
 protected:
  // Skips when Xvfb, xdotool or ImageMagick is missing; starts the X server.
  void SetUp() override;
  // Ends the program, if one is running.
  void TearDown() override;
  // A new X server of WIDTHxHEIGHT in place of the one running.
  void StartXServer(const std::string& screen = "1280x1024");
  // Starts the program with the window settings of WindowSettings (the
  // date, the drives, and `more`), its output into the program log.
  void Start(const std::vector<std::string>& argv, const std::map<char, std::string>& drives,
             const std::string& workingDirectory, const Settings& more = {});
  // SCALEPAD.EXE with the command tail in C:\USER of drive `c`.
  void StartScalepad(const std::string& c, const std::vector<std::string>& arguments, const Settings& more = {});
  // Waits for the window titled SCALEPAD; a failure shows the program's log.
  ::testing::AssertionResult FindWindow(double seconds = 10);
  ScalepadWindow& Window() { return *window_; }
  XServer& Server() { return *server_; }
  // Sends the steps to the program's window, each key once the screen of the
  // one before has come and settled, and at each moment checks the
  // snapshot's texts and compares the window with shots/NAME.png (failures
  // name the moment and show the program's log). A program that ends takes
  // no more keys; a moment after its end fails.
  void Play(const std::vector<FlowStep>& steps, const std::string& shots);
  // The program's exit status within `seconds` (-1: killed after them).
  int WaitForEnd(double seconds);
  void StopProgram();
  std::string ProgramLog() const;

  TempDir root_;
  std::string date_ = "06-16-1995";
  pid_t program_ = -1;
  std::string log_ = root_ / "program.log";

 private:
  std::unique_ptr<XServer> server_;
  std::unique_ptr<ScalepadWindow> window_;
};

}  // namespace testing_support
