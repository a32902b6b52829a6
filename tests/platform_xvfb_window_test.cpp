// The real window: PROBE.EXE on an X server of its own (Xvfb), keys sent
// with xdotool, the window captured and compared pixel for pixel with the
// headless snapshot of the same screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a program in the background with extra settings; stdout and stderr to files.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& settings,
            const std::string& log) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    for (const auto& [k, v] : settings) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Runs a tool to its end; its standard output.
std::string Tool(const std::vector<std::string>& argv, const std::string& display, const std::string& folder,
                 int* status = nullptr) {
  std::string log = folder + "/tool.out";
  pid_t pid = Spawn(argv, {{"DISPLAY", display}}, log);
  int s = Wait(pid, 20);
  if (status) *status = s;
  return Read(log);
}

class XvfbWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    folder_ = fs::temp_directory_path() / ("platform_xvfb_window_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/shots");
    // A display number of our own: the first free one from 40 on.
    for (int n = 40 + getpid() % 50; n < 200; ++n) {
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        display_ = ":" + std::to_string(n);
        break;
      }
    }
    ASSERT_FALSE(display_.empty());
    xvfb_ = Spawn({"Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, folder_ + "/xvfb.log");
    std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(socket)) << Read(folder_ + "/xvfb.log");
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      Wait(xvfb_, 5);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string folder_, display_;
  pid_t xvfb_ = -1;
};

// The window's pixels as raw RGB, through ImageMagick.
std::string Rgb(const std::string& png, const std::string& display, const std::string& folder) {
  std::string raw = png + ".rgb";
  Tool({"convert", png, "-depth", "8", "rgb:" + raw}, display, folder);
  return Read(raw);
}

TEST_F(XvfbWindow, WindowShowsWhatTheHeadlessSnapshotShows) {
  std::string probe = std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE";
  pid_t program = Spawn({probe}, {{"DISPLAY", display_}, {"SCALEPAD_SCALE", "1"}, {"SCALEPAD_VIDEO", ""},
                                  {"SCALEPAD_INPUT", ""}, {"SCALEPAD_MOUSE", ""}},
                        folder_ + "/probe.log");
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::string found = Tool({"xdotool", "search", "--name", "^SCALEPAD$"}, display_, folder_);
    window = found.substr(0, found.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(window.empty()) << Read(folder_ + "/probe.log");
  Tool({"xdotool", "windowfocus", "--sync", window}, display_, folder_);
  Tool({"xdotool", "type", "--delay", "30", "aZ"}, display_, folder_);
  Tool({"xdotool", "key", "--delay", "30", "alt+f", "Return", "Up", "F1"}, display_, folder_);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  int status = 0;
  Tool({"import", "-window", window, folder_ + "/window.png"}, display_, folder_, &status);
  ASSERT_EQ(status, 0);
  std::string geometry = Tool({"identify", "-format", "%wx%h", folder_ + "/window.png"}, display_, folder_);
  EXPECT_EQ(geometry, "640x480");
  Tool({"xdotool", "key", "Escape"}, display_, folder_);
  EXPECT_EQ(Wait(program, 10), 0) << Read(folder_ + "/probe.log");

  // The same keys headless.
  std::ofstream(folder_ + "/script") << "type aZ\nkey Alt+F\nkey Enter\nkey Up\nkey F1\nsnapshot keys\nkey Esc\n";
  pid_t headless = Spawn({probe}, {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/script"},
                                   {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}},
                         folder_ + "/headless.log");
  ASSERT_EQ(Wait(headless, 20), 0) << Read(folder_ + "/headless.log");
  std::string text = Read(folder_ + "/shots/keys.txt");
  EXPECT_NE(text.find("key 0 33"), std::string::npos) << text;  // Alt+F
  EXPECT_NE(text.find("key 90"), std::string::npos) << text;    // "Z" in the case typed

  std::string shown = Rgb(folder_ + "/window.png", display_, folder_);
  std::string expected = Rgb(folder_ + "/shots/keys.png", display_, folder_);
  ASSERT_EQ(expected.size(), 640u * 480u * 3u);
  ASSERT_EQ(shown.size(), expected.size());
  size_t differing = 0;
  for (size_t i = 0; i < shown.size(); i += 3)
    if (shown.compare(i, 3, expected, i, 3) != 0) ++differing;
  EXPECT_EQ(differing, 0u) << "pixels differ between the window and the headless snapshot";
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
  std::vector<std::pair<std::string, std::string>> common = {
      {"SCALEPAD_DRIVE_C", drive}, {"SCALEPAD_DRIVE_A", ""}, {"SCALEPAD_DATE", "12-01-2026"},
      {"SCALEPAD_MOUSE", "none"}, {"SCALEPAD_LPT1", ""}, {"XDG_DATA_HOME", folder_}};

  auto windowed = common;
  windowed.insert(windowed.end(), {{"DISPLAY", display_}, {"SCALEPAD_SCALE", "1"}, {"SCALEPAD_VIDEO", ""},
                                   {"SCALEPAD_INPUT", ""}});
  fs::current_path(drive);
  pid_t program = Spawn({scalepad, "G"}, windowed, folder_ + "/scalepad.log");
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::string found = Tool({"xdotool", "search", "--name", "^SCALEPAD$"}, display_, folder_);
    window = found.substr(0, found.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(window.empty()) << Read(folder_ + "/scalepad.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  int status = 0;
  Tool({"import", "-window", window, folder_ + "/graphs.png"}, display_, folder_, &status);
  ASSERT_EQ(status, 0);
  Tool({"xdotool", "windowfocus", "--sync", window}, display_, folder_);
  Tool({"xdotool", "key", "Escape"}, display_, folder_);
  EXPECT_EQ(Wait(program, 10), 0) << Read(folder_ + "/scalepad.log");

  std::ofstream(folder_ + "/graphs.script") << "snapshot graphs\nkey Esc\n";
  auto headless = common;
  headless.insert(headless.end(), {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/graphs.script"},
                                   {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}});
  pid_t run = Spawn({scalepad, "G"}, headless, folder_ + "/headless.log");
  ASSERT_EQ(Wait(run, 20), 0) << Read(folder_ + "/headless.log");
  EXPECT_NE(Read(folder_ + "/shots/graphs.txt").find("Robin's Weights"), std::string::npos);

  std::string shown = Rgb(folder_ + "/graphs.png", display_, folder_);
  std::string expected = Rgb(folder_ + "/shots/graphs.png", display_, folder_);
  ASSERT_EQ(expected.size(), 640u * 480u * 3u);
  ASSERT_EQ(shown.size(), expected.size());
  size_t differing = 0;
  for (size_t i = 0; i < shown.size(); i += 3)
    if (shown.compare(i, 3, expected, i, 3) != 0) ++differing;
  EXPECT_EQ(differing, 0u) << "pixels differ between the window and the headless snapshot";
}

}  // namespace
