/*
 * Drives the program in a real X window and compares what it shows with snapshots. SetUp brings up
 * the server and window helper, a Start call spawns the program and keeps its process id in
 * program_, and Play sends keys and checks moments. The id links the rest: Play asks whether that
 * process has ended, and WaitForEnd or StopProgram sets it back to -1.
 */
#include "tests/support/window_test.h"

#include <cstdio>

namespace testing_support {

Days TwelveDays() {
  Days days;
  for (int d = 1; d <= 12; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "06-%02d-1995", d);
    // Integer division lowers the weight every second day: day 1 gives 160, days 2 and 3 give 159,
    // day 12 gives 154.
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
  // The skip returns from SetUp at once, so no server or window exists then; TearDown still runs
  // and finds program_ at -1.
  if (std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing << " is not installed";
  StartXServer();
}

void WindowTest::TearDown() { StopProgram(); }

void WindowTest::StartXServer(const std::string& screen) {
  // The window helper was built on the server, so it goes first. The old server is gone before the
  // new one is made, because both use the same folder under root_.
  window_.reset();
  server_.reset();
  server_ = std::make_unique<XServer>(root_ / "x", screen);
  window_ = std::make_unique<ScalepadWindow>(*server_);
  ASSERT_TRUE(server_->Running()) << server_->Log();
}

void WindowTest::Start(const std::vector<std::string>& argv, const std::map<char, std::string>& drives,
                       const std::string& workingDirectory, const Settings& more) {
  // This overwrites program_, so an earlier program must be ended with WaitForEnd or StopProgram
  // first.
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

void WindowTest::Play(const std::vector<FlowStep>& steps, const std::string& shots) {
  // Every key of a flow changes the screen: after each, the window is given
  // time to change and then to settle, so that the program has taken the key
  // before the next one comes (most screens discard keys typed ahead).
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  for (const FlowStep& step : steps) {
    // Keys left over after the program's end are dropped, but the loop goes on so that each later
    // moment is reported.
    if (HasEnded(program_)) {
      if (step.kind == FlowStep::kMoment) ADD_FAILURE() << "the program ended before " << step.text << "\n" << ProgramLog();
      continue;
    }
    if (step.kind == FlowStep::kType) window.Type(step.text);
    if (step.kind == FlowStep::kKey) window.Key(XdotoolKey(step.text));
    if (step.kind != FlowStep::kMoment) {
      // The last settled screen is the one to differ from; a key that ended the program has no new
      // screen to wait for.
      if (!HasEnded(program_)) shown = window.SettleAfter(shown);
      continue;
    }
    for (const std::string& words : step.shows) {
      if (SnapshotShows(shots, step.text, words)) continue;
      std::string rows;
      for (const std::string& row : SnapshotText(shots, step.text)) rows += row + "\n";
      ADD_FAILURE() << step.text << " does not show: " << words << "\n" << rows;
    }
    const std::string expected = AsWindowShows(PngRgb(Server(), shots + "/" + step.text + ".png"));
    ASSERT_FALSE(expected.empty()) << "no snapshot " << step.text;
    // A late change, a long wait or a blinking text: the window may take a while to agree.
    if (shown != expected) shown = window.Match(expected, step.within);
    EXPECT_EQ(DifferingPixels(shown, expected), 0u)
        << step.text << ": " << DescribeDifference(shown, expected) << "\n" << ProgramLog();
  }
}

int WindowTest::WaitForEnd(double seconds) {
  const int status = WaitForExit(program_, seconds);
  // The process has been waited for, so its id is forgotten and TearDown does not stop it again.
  program_ = -1;
  return status;
}

void WindowTest::StopProgram() {
  if (program_ > 0) Stop(program_);
  program_ = -1;
}

std::string WindowTest::ProgramLog() const { return FileExists(log_) ? ReadFile(log_) : ""; }

}  // namespace testing_support
