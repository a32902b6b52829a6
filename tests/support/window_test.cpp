#include "tests/support/window_test.h"

#include <cstdio>

namespace testing_support {

Days TwelveDays() {
  Days days;
  for (int d = 1; d <= 12; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "06-%02d-1995", d);
    days.push_back({date, 160 - d / 2});
  }
  return days;
}

void InstallForAnn(const std::string& c, const Days& days, const std::string& printer) {
  for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
    WriteFile(c + "/BRODMARK/SCALEPAD/" + file, ReadFile(DistPath(file)));
  WriteFile(c + "/USER/SCALEPAD.DTA", DatabaseBytes(150, "Ann", days, printer));
}

void WindowTest::SetUp() {
  if (std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing << " is not installed";
  StartXServer();
}

void WindowTest::TearDown() { StopProgram(); }

void WindowTest::StartXServer(const std::string& screen) {
  window_.reset();
  server_.reset();
  server_ = std::make_unique<XServer>(root_ / "x", screen);
  window_ = std::make_unique<ScalepadWindow>(*server_);
  ASSERT_TRUE(server_->Running()) << server_->Log();
}

void WindowTest::Start(const std::vector<std::string>& argv, const std::map<char, std::string>& drives,
                       const std::string& workingDirectory, const Settings& more) {
  program_ = Spawn(argv, WindowSettings(*server_, root_ / "window", drives, date_, more), log_, workingDirectory);
  ASSERT_GT(program_, 0);
}

void WindowTest::StartScalepad(const std::string& c, const std::vector<std::string>& arguments,
                               const Settings& more) {
  std::vector<std::string> argv = {DistPath("SCALEPAD.EXE")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Start(argv, {{'C', c}}, c + "/USER", more);
}

::testing::AssertionResult WindowTest::FindWindow(double seconds) {
  if (window_->Find(seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no window titled SCALEPAD\n" << ProgramLog();
}

int WindowTest::WaitForEnd(double seconds) {
  const int status = WaitForExit(program_, seconds);
  program_ = -1;
  return status;
}

void WindowTest::StopProgram() {
  if (program_ > 0) Stop(program_);
  program_ = -1;
}

std::string WindowTest::ProgramLog() const { return FileExists(log_) ? ReadFile(log_) : ""; }

}  // namespace testing_support
