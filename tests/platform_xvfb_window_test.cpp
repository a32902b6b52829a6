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

#include "tests/support/window_test.h"
#include "tests/support/xvfb.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// Runs a program twice, first in a window on an X server and then headless, and requires the two
// pictures to agree. Each test captures the window while the program is still up, ends it with
// Escape, then replays equivalent input from a script file whose snapshot command writes a picture
// and a text file into the shots folder. The text shows that the expected screen was reached; the
// RGB bytes of both pictures are then compared.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class XvfbWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    fs::create_directories(folder_ + "/shots");
  }
  const std::string folder_ = root_.path();
};

TEST_F(XvfbWindow, WindowShowsWhatTheHeadlessSnapshotShows) {
  std::string probe = std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE";
  Start({probe}, {}, folder_);
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  window.Type("aZ");
  // These are the X server's key names; the headless script spells the same keys Alt+F, Enter, Up
  // and F1.
  for (const char* key : {"alt+f", "Return", "Up", "F1"}) window.Key(key);
  // Has to be taken before Escape, which ends the program and its window.
  std::string shown = window.Settle();
  int status = 0;
  Server().Tool({"import", "-window", window.Id(), folder_ + "/window.png"}, &status);
  ASSERT_EQ(status, 0);
  std::string geometry = Server().Tool({"identify", "-format", "%wx%h", folder_ + "/window.png"});
  EXPECT_EQ(geometry, "640x480");
  window.Key("Escape");
  EXPECT_EQ(WaitForEnd(10), 0) << ProgramLog();

  // The same keys headless.
  std::ofstream(folder_ + "/script") << "type aZ\nkey Alt+F\nkey Enter\nkey Up\nkey F1\nsnapshot keys\nkey Esc\n";
  pid_t headless = Spawn({probe}, {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/script"},
                                   {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}},
                         folder_ + "/headless.log");
  ASSERT_EQ(WaitForExit(headless, 20), 0) << Read(folder_ + "/headless.log");
  std::string text = Read(folder_ + "/shots/keys.txt");
  EXPECT_NE(text.find("key 0 33"), std::string::npos) << text;  // Alt+F
  EXPECT_NE(text.find("key 90"), std::string::npos) << text;    // "Z" in the case typed

  std::string expected = PngRgb(Server(), folder_ + "/shots/keys.png");
  // Three bytes a pixel, 921600 in all; a picture of another size stops the test before the
  // comparison.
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
    // Each record is exactly 15 bytes with no separator, so " 43" gets 12 spaces after it.
    text.resize(15, ' ');
    dta += text;
  };
  const int days = 40;
  // The first record counts all records: 3 at the head and 40 days make 43.
  record(" " + std::to_string(3 + days));
  record(" 160");
  record("Robin");
  for (int i = 0; i < days; ++i) {
    char date[16];
    // Months of 28 days keep each date valid: i = 27 gives 10-28, i = 28 gives 11-01 and the last,
    // i = 39, gives 11-12.
    std::snprintf(date, sizeof date, "%02d-%02d-2026", 10 + i / 28, 1 + i % 28);
    // Date, space, three digits and space fill the 15 bytes exactly; the weight falls from 190 to
    // 177.
    record(std::string(date) + " " + std::to_string(190 - i / 3) + " ");
  }
  std::ofstream(drive + "/SCALEPAD.DTA", std::ios::binary) << dta;
  std::string scalepad = std::string(SCALEPAD_DIST) + "/SCALEPAD.EXE";
  date_ = "12-01-2026";
  Start({scalepad, "G"}, {{'C', drive}}, drive);
  ASSERT_TRUE(FindWindow());
  std::string shown = Window().Settle();
  Window().Key("Escape");
  EXPECT_EQ(WaitForEnd(10), 0) << ProgramLog();

  std::ofstream(folder_ + "/graphs.script") << "snapshot graphs\nkey Esc\n";
  // Drive C and the date repeat those of the window run, so both runs draw from the same data on
  // the same day.
  Settings headless = {{"SCALEPAD_DRIVE_C", drive},        {"SCALEPAD_DRIVE_A", ""},
                       {"SCALEPAD_DATE", "12-01-2026"},    {"SCALEPAD_MOUSE", "none"},
                       {"SCALEPAD_LPT1", ""},              {"XDG_DATA_HOME", folder_},
                       {"SCALEPAD_VIDEO", "headless"},     {"SCALEPAD_INPUT", folder_ + "/graphs.script"},
                       {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}};
  pid_t run = Spawn({scalepad, "G"}, headless, folder_ + "/headless.log", drive);
  ASSERT_EQ(WaitForExit(run, 20), 0) << Read(folder_ + "/headless.log");
  EXPECT_NE(Read(folder_ + "/shots/graphs.txt").find("Robin's Weights"), std::string::npos);

  std::string expected = PngRgb(Server(), folder_ + "/shots/graphs.png");
  ASSERT_EQ(expected.size(), 640u * 480u * 3u);
  EXPECT_EQ(DifferingPixels(shown, expected), 0u)
      << "pixels differ between the window and the headless snapshot: " << DescribeDifference(shown, expected);
}

}  // namespace
