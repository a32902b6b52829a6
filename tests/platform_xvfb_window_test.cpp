// The real window: PROBE.EXE on an X server of its own (Xvfb), keys sent
// with xdotool, the window captured and compared pixel for pixel with the
// headless snapshot of the same screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class XvfbWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = MissingWindowTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    folder_ = fs::temp_directory_path() / ("platform_xvfb_window_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/shots");
    server_ = std::make_unique<XServer>(folder_ + "/x");
    ASSERT_TRUE(server_->Running()) << server_->Log();
  }
  void TearDown() override {
    server_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string folder_;
  std::unique_ptr<XServer> server_;
};

TEST_F(XvfbWindow, WindowShowsWhatTheHeadlessSnapshotShows) {
  std::string probe = std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE";
  pid_t program = Spawn({probe}, {{"DISPLAY", server_->Display()}, {"SCALEPAD_SCALE", "1"}, {"XDG_STATE_HOME", folder_}},
                        folder_ + "/probe.log");
  ScalepadWindow window(*server_);
  ASSERT_TRUE(window.Find()) << Read(folder_ + "/probe.log");
  window.Type("aZ");
  for (const char* key : {"alt+f", "Return", "Up", "F1"}) window.Key(key);
  std::string shown = window.Settle();
  int status = 0;
  server_->Tool({"import", "-window", window.Id(), folder_ + "/window.png"}, &status);
  ASSERT_EQ(status, 0);
  std::string geometry = server_->Tool({"identify", "-format", "%wx%h", folder_ + "/window.png"});
  EXPECT_EQ(geometry, "640x480");
  window.Key("Escape");
  EXPECT_EQ(WaitForExit(program, 10), 0) << Read(folder_ + "/probe.log");

  // The same keys headless.
  std::ofstream(folder_ + "/script") << "type aZ\nkey Alt+F\nkey Enter\nkey Up\nkey F1\nsnapshot keys\nkey Esc\n";
  pid_t headless = Spawn({probe}, {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/script"},
                                   {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}},
                         folder_ + "/headless.log");
  ASSERT_EQ(WaitForExit(headless, 20), 0) << Read(folder_ + "/headless.log");
  std::string text = Read(folder_ + "/shots/keys.txt");
  EXPECT_NE(text.find("key 0 33"), std::string::npos) << text;  // Alt+F
  EXPECT_NE(text.find("key 90"), std::string::npos) << text;    // "Z" in the case typed

  std::string expected = PngRgb(*server_, folder_ + "/shots/keys.png");
  ASSERT_EQ(expected.size(), 640u * 480u * 3u);
  EXPECT_EQ(DifferingPixels(shown, expected), 0u)
      << "pixels differ between the window and the headless snapshot: " << DescribeDifference(shown, expected);
}

// The main program itself: the daily graphs of "SCALEPAD G" in the window and
// headless must agree pixel for pixel.
TEST_F(XvfbWindow, ScalepadGraphsLookTheSameInTheWindowAndHeadless) {
  std::string drive = folder_ + "/C";
  fs::create_directories(drive);
  std::string dta;
  auto record = [&dta](std::string text) {
    text.resize(15, ' ');
    dta += text;
  };
  const int days = 40;
  record(" " + std::to_string(3 + days));
  record(" 160");
  record("Robin");
  for (int i = 0; i < days; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-2026", 10 + i / 28, 1 + i % 28);
    record(std::string(date) + " " + std::to_string(190 - i / 3) + " ");
  }
  std::ofstream(drive + "/SCALEPAD.DTA", std::ios::binary) << dta;
  std::string scalepad = std::string(SCALEPAD_DIST) + "/SCALEPAD.EXE";
  Settings common = {{"SCALEPAD_DRIVE_C", drive}, {"SCALEPAD_DRIVE_A", ""},  {"SCALEPAD_DATE", "12-01-2026"},
                     {"SCALEPAD_MOUSE", "none"},  {"SCALEPAD_LPT1", ""},     {"XDG_DATA_HOME", folder_}};

  Settings windowed = common;
  windowed.insert(windowed.end(),
                  {{"DISPLAY", server_->Display()}, {"SCALEPAD_SCALE", "1"}, {"XDG_STATE_HOME", folder_}});
  pid_t program = Spawn({scalepad, "G"}, windowed, folder_ + "/scalepad.log", drive);
  ScalepadWindow window(*server_);
  ASSERT_TRUE(window.Find()) << Read(folder_ + "/scalepad.log");
  std::string shown = window.Settle();
  window.Key("Escape");
  EXPECT_EQ(WaitForExit(program, 10), 0) << Read(folder_ + "/scalepad.log");

  std::ofstream(folder_ + "/graphs.script") << "snapshot graphs\nkey Esc\n";
  Settings headless = common;
  headless.insert(headless.end(), {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/graphs.script"},
                                   {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}});
  pid_t run = Spawn({scalepad, "G"}, headless, folder_ + "/headless.log", drive);
  ASSERT_EQ(WaitForExit(run, 20), 0) << Read(folder_ + "/headless.log");
  EXPECT_NE(Read(folder_ + "/shots/graphs.txt").find("Robin's Weights"), std::string::npos);

  std::string expected = PngRgb(*server_, folder_ + "/shots/graphs.png");
  ASSERT_EQ(expected.size(), 640u * 480u * 3u);
  EXPECT_EQ(DifferingPixels(shown, expected), 0u)
      << "pixels differ between the window and the headless snapshot: " << DescribeDifference(shown, expected);
}

}  // namespace
