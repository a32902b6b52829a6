// The window at any size, on an X server of the test's own: resized,
// maximised and fullscreen it shows the headless frame as large as fits,
// centred on black, square pixels at whole multiples and sharp between
// them; the first window fills the work area; the size stays across the
// print hand-off and into the next run. Keys act when pressed, never move
// the desktop's pointer, and letters of the screen font are typed as such.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// An RGB picture of any size.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
  friend void PrintTo(const Picture& p, std::ostream* out) { *out << p.width << "x" << p.height << " picture"; }
  const char* At(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

// Where a frame of frameHeight rows shows in a window of this size: as
// large as fits with its shape kept, centred.
struct Placement {
  int x, y, width, height;
};
Placement Fit(int windowWidth, int windowHeight, int frameHeight) {
  int width = windowWidth, height = windowHeight;
  if (windowWidth * frameHeight <= windowHeight * 640) height = (windowWidth * frameHeight + 320) / 640;
  else width = (windowHeight * 640 + frameHeight / 2) / frameHeight;
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// The frame as a window of this size must show it at a whole factor: each
// frame pixel a square of pixels, black around.
Picture WholeScaled(const Picture& frame, int windowWidth, int windowHeight) {
  Placement p = Fit(windowWidth, windowHeight, frame.height);
  int factor = p.width / frame.width;
  Picture out{windowWidth, windowHeight, std::string(static_cast<std::size_t>(windowWidth) * windowHeight * 3, '\0')};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      out.rgb.replace((static_cast<std::size_t>(p.y + y) * windowWidth + p.x + x) * 3, 3,
                      frame.At(x / factor, y / factor), 3);
  return out;
}

class AnySize : public WindowTest {
 protected:
  // A server of this size in place of the first one, with openbox on it unless not asked.
  void StartServer(const std::string& screen = "1280x1024", bool windowManager = true) {
    ASSERT_NO_FATAL_FAILURE(StartXServer(screen));
    if (windowManager && !Server().StartWindowManager()) GTEST_SKIP() << "openbox is not installed or did not start";
  }
  // SCALEPAD.EXE with `arguments` in C:\USER of drive `c`; the size is the
  // program's own choice unless `more` sets SCALEPAD_SCALE.
  void StartAnySize(const std::string& c, const std::vector<std::string>& arguments, const Settings& more = {}) {
    Settings settings = {{"SCALEPAD_SCALE", ""}, {"SCALEPAD_LPT1", root_ / "lpt1.prn"}};
    settings.insert(settings.end(), more.begin(), more.end());
    StartScalepad(c, arguments, settings);
  }
  // The graphs of Ann's twelve days as the headless backend draws them.
  Picture HeadlessGraphs(const std::string& c) {
    WriteFile(root_ / "graphs.script", "snapshot graphs\nkey Esc\n");
    fs::create_directories(root_ / "shots");
    Settings headless = WindowSettings(Server(), root_ / "headless", {{'C', c}}, date_,
                                       {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", root_ / "graphs.script"},
                                        {"SCALEPAD_SNAPSHOTS", root_ / "shots"}});
    pid_t run = Spawn({DistPath("SCALEPAD.EXE"), "G"}, headless, root_ / "headless.log", c + "/USER");
    EXPECT_EQ(WaitForExit(run, 20), 0) << ReadFile(root_ / "headless.log");
    Picture frame{640, 480, PngRgb(Server(), root_ / "shots/graphs.png")};
    EXPECT_EQ(frame.rgb.size(), 640u * 480u * 3u) << ReadFile(root_ / "headless.log");
    return frame;
  }
  Picture Capture(const ScalepadWindow& window) {
    Picture p;
    p.rgb = WindowPixels(Server().Display(), window.Id(), p.width, p.height);
    return p;
  }
  // The first capture equal to `expected` within `seconds`, else the last one.
  Picture Await(const ScalepadWindow& window, const Picture& expected, double seconds = 5) {
    double end = Now() + seconds;
    Picture now;
    do {
      now = Capture(window);
      if (now == expected) break;
      Pause(50);
    } while (Now() < end);
    return now;
  }
  // Waits until the window's inside has this size.
  bool AwaitSize(const ScalepadWindow& window, int width, int height, double seconds = 5) {
    double end = Now() + seconds;
    int w = 0, h = 0;
    do {
      if (WindowSize(Server().Display(), window.Id(), w, h) && w == width && h == height) return true;
      Pause(50);
    } while (Now() < end);
    ADD_FAILURE() << "the window is " << w << "x" << h << ", not " << width << "x" << height;
    return false;
  }
  // "P" on the graphs loads the print program (a text screen), Esc in its
  // driver list SCALEPAD again: each opens a window of its own, which must
  // come at width x height.
  void ThroughThePrintProgram(ScalepadWindow& window, int width, int height) {
    WindowCreations windows(Server().Display());
    ASSERT_TRUE(windows.Watching());
    for (const char* key : {"p", "Escape"}) {
      SCOPED_TRACE(key);
      const int before = windows.Count();
      if (std::string(key) == "p") window.Type(key);
      else window.Key(key);
      for (double end = Now() + 10; Now() < end && windows.Count() == before;) Pause(50);
      ASSERT_GT(windows.Count(), before) << "no program opened a window of its own\n" << ProgramLog();
      Pause(300);
      ASSERT_TRUE(FindWindow());
      EXPECT_TRUE(AwaitSize(window, width, height));
      window.Settle();
    }
  }
};

std::string Differs(const Picture& shown, const Picture& expected) {
  std::size_t differing = 0;
  if (shown.rgb.size() == expected.rgb.size())
    for (std::size_t i = 0; i < shown.rgb.size(); i += 3) differing += shown.rgb.compare(i, 3, expected.rgb, i, 3) != 0;
  return std::to_string(shown.width) + "x" + std::to_string(shown.height) + " against " +
         std::to_string(expected.width) + "x" + std::to_string(expected.height) + ", " + std::to_string(differing) +
         " pixels differ";
}

// Between whole factors: black around the picture's place, and the picture
// sharp, not blurred: nearly every pixel is exactly a frame pixel's colour
// (the nearest one's), only the edges between frame pixels are blended. Of
// the graphs at 1000x700, plain linear scaling keeps about 93 % of the
// pixels so, this scaling 96 %.
void ExpectSharpAndCentred(const Picture& shown, const Picture& frame) {
  ASSERT_EQ(shown.rgb.size(), static_cast<std::size_t>(shown.width) * shown.height * 3);
  Placement p = Fit(shown.width, shown.height, frame.height);
  std::size_t outsideLit = 0, inside = 0, nearest = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const char* c = shown.At(x, y);
      bool in = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
      if (!in) {
        outsideLit += (c[0] | c[1] | c[2]) != 0;
        continue;
      }
      ++inside;
      const char* f = frame.At((x - p.x) * frame.width / p.width, (y - p.y) * frame.height / p.height);
      nearest += c[0] == f[0] && c[1] == f[1] && c[2] == f[2];
    }
  EXPECT_EQ(outsideLit, 0u) << "pixels outside the picture's place are not black";
  EXPECT_GT(nearest, inside * 95 / 100) << nearest << " of " << inside << " pixels are the nearest frame pixel's";
}

TEST_F(AnySize, ResizedMaximisedAndFullscreenTheGraphsFillTheWindow) {
  // Fullscreen at three times the frame's size; the window read back must be
  // wholly on the screen, its edges too.
  ASSERT_NO_FATAL_FAILURE(StartServer("1920x1440"));
  const std::string c = root_ / "C";
  InstallForAnn(c);
  const Picture frame = HeadlessGraphs(c);
  StartAnySize(c, {"G"}, {{"SCALEPAD_SCALE", "1"}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  Picture shown = Await(window, frame);
  EXPECT_EQ(shown, frame) << "at 640x480: " << Differs(shown, frame);

  const std::string id = window.Id();
  const std::string display = Server().Display();
  struct Change {
    const char* what;
    std::function<void()> act;
  };
  const Change changes[] = {
      {"resized to twice the size", [&] { Server().Tool({"xdotool", "windowsize", id, "1280", "960"}); }},
      {"resized wider than its shape", [&] { Server().Tool({"xdotool", "windowsize", id, "1200", "720"}); }},
      {"resized between whole factors", [&] { Server().Tool({"xdotool", "windowsize", id, "1000", "700"}); }},
      {"maximised",
       [&] { SetWindowState(display, id, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"); }},
      {"fullscreen by the window manager",
       [&] {
         SetWindowState(display, id, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
         SetWindowState(display, id, true, "_NET_WM_STATE_FULLSCREEN");
       }},
      {"back from fullscreen", [&] { SetWindowState(display, id, false, "_NET_WM_STATE_FULLSCREEN"); }},
      {"fullscreen by F11", [&] { window.Key("F11"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const Picture before = Capture(window);
    ASSERT_FALSE(before.rgb.empty()) << "the window has gone\n" << ProgramLog();
    // The window is read back from the screen: all of it must be on the screen.
    Server().Tool({"xdotool", "windowmove", id, "0", "0"});
    change.act();
    // The window manager takes its time: wait for the size to change, then for the picture.
    double end = Now() + 5;
    int w = before.width, h = before.height;
    while (Now() < end && w == before.width && h == before.height) {
      Pause(50);
      WindowSize(display, id, w, h);
    }
    Pause(300);
    WindowSize(display, id, w, h);
    Placement p = Fit(w, h, 480);
    if (p.width % 640 == 0) {
      Picture expected = WholeScaled(frame, w, h);
      shown = Await(window, expected);
      EXPECT_EQ(shown, expected) << Differs(shown, expected) << "\n" << ProgramLog();
    } else {
      Pause(300);
      ExpectSharpAndCentred(Capture(window), frame);
    }
  }
  // F11 again leaves fullscreen for the size the window had before.
  window.Key("F11");
  EXPECT_TRUE(AwaitSize(window, 1000, 700));
}

TEST_F(AnySize, TheFirstWindowIsAsLargeAsTheScreenAllows) {
  struct Screen {
    const char* screen;
    int width, height;  // the window's inside expected, within 2 pixels
  };
  const Screen screens[] = {
      {"1920x1080", 1280, 960},  // twice the size
      {"1280x1024", 1280, 960},
      {"3840x2160", 2560, 1920},  // four times
      {"1366x768", 981, 736},     // no whole factor of 2 fits: about 1.5
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.screen);
    ASSERT_NO_FATAL_FAILURE(StartServer(s.screen, false));
    const std::string c = root_ / "C";
    InstallForAnn(c);
    StartAnySize(c, {"G"});
    ASSERT_TRUE(FindWindow());
    ScalepadWindow& window = Window();
    Pause(500);
    int w = 0, h = 0;
    ASSERT_TRUE(WindowSize(Server().Display(), window.Id(), w, h));
    EXPECT_NEAR(w, s.width, 2);
    EXPECT_NEAR(h, s.height, 2);
    StopProgram();
    fs::remove_all(root_ / "window/state");  // each screen as a first run
  }
}

// On a 1366x768 desktop with a window manager, the first window's frame
// (its title bar and edges too) lies inside the screen: SDL alone centres
// the inside, which puts the frame's bottom edge past the screen.
TEST_F(AnySize, TheFirstWindowsFrameFitsTheLaptopScreen) {
  if (!OnPath("xprop")) GTEST_SKIP() << "xprop is not installed";
  ASSERT_NO_FATAL_FAILURE(StartServer("1366x768"));
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartAnySize(c, {"G"});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  Pause(500);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(ScreenPosition(Server().Display(), window.Id(), x, y));
  ASSERT_TRUE(WindowSize(Server().Display(), window.Id(), w, h));
  // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
  std::string extents = Server().Tool({"xprop", "-id", window.Id(), "_NET_FRAME_EXTENTS"});
  int left = -1, right = -1, top = -1, bottom = -1;
  std::size_t at = extents.find('=');
  ASSERT_NE(at, std::string::npos) << extents;
  ASSERT_EQ(std::sscanf(extents.c_str() + at + 1, "%d , %d , %d , %d", &left, &right, &top, &bottom), 4) << extents;
  EXPECT_GT(top, 0) << "openbox gives the window a title bar";
  EXPECT_NEAR(w, 981, 2);
  EXPECT_GE(x - left, 0);
  EXPECT_GE(y - top, 0);
  EXPECT_LE(x + w + right, 1366);
  EXPECT_LE(y + h + bottom, 768) << "the frame's bottom edge passes the screen";
}

// A desktop at 192 dpi draws everything twice as large: SCALEPAD_SCALE=1
// then gives the window the size on the screen it has at 96 dpi.
TEST_F(AnySize, TheScaleSettingKeepsItsSizeOnTheScreenAtTwiceTheDpi) {
  if (!OnPath("xrdb")) GTEST_SKIP() << "xrdb is not installed";
  struct Desktop {
    const char* resources;
    int width, height;
  };
  const Desktop desktops[] = {{"Xft.dpi: 192\n", 1280, 960}, {"Xft.dpi: 96\n", 640, 480}, {"", 640, 480}};
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.resources);
    // With the window manager connected, the server keeps the resources
    // (Xvfb starts afresh when its last client leaves).
    ASSERT_NO_FATAL_FAILURE(StartServer("1600x1200"));
    WriteFile(root_ / "resources", desktop.resources);
    int status = 0;
    Server().Tool({"xrdb", "-nocpp", "-merge", root_ / "resources"}, &status);
    ASSERT_EQ(status, 0);
    const std::string c = root_ / "C";
    InstallForAnn(c);
    StartAnySize(c, {"G"}, {{"SCALEPAD_SCALE", "1"}});
    ASSERT_TRUE(FindWindow());
    ScalepadWindow& window = Window();
    EXPECT_TRUE(AwaitSize(window, desktop.width, desktop.height));
    StopProgram();
  }
}

TEST_F(AnySize, TheSizeStaysAcrossThePrintProgramAndIntoTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartAnySize(c, {"G"});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  Server().Tool({"xdotool", "windowsize", window.Id(), "1000", "750"});
  ASSERT_TRUE(AwaitSize(window, 1000, 750));
  window.Settle();
  ASSERT_NO_FATAL_FAILURE(ThroughThePrintProgram(window, 1000, 750));
  // Esc at the menu ends the program; the next run opens at the same size.
  window.Settle();
  window.Key("Escape");
  EXPECT_EQ(WaitForEnd(10), 0) << ProgramLog();
  EXPECT_NE(ReadFile(root_ / "window/state/scalepad/window").find("size 1000 750"), std::string::npos);
  StartAnySize(c, {"G"});
  ASSERT_TRUE(FindWindow());
  EXPECT_TRUE(AwaitSize(window, 1000, 750)) << "the next run's window";
}

TEST_F(AnySize, FullscreenStaysAcrossThePrintProgram) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartAnySize(c, {"G"}, {{"SCALEPAD_SCALE", "1"}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  window.Settle();
  window.Key("F11");
  ASSERT_TRUE(AwaitSize(window, 1280, 1024));
  window.Settle();
  ASSERT_NO_FATAL_FAILURE(ThroughThePrintProgram(window, 1280, 1024));
  // Leaving fullscreen brings back the size the first window had.
  window.Key("F11");
  EXPECT_TRUE(AwaitSize(window, 640, 480));
}

// Where the host pointer is, as xdotool reports it ("x:5 y:7 ...").
std::string PointerAt(const XServer& server) {
  std::string where = server.Tool({"xdotool", "getmouselocation"});
  return where.substr(0, where.find(" screen"));
}

TEST_F(AnySize, AKeyActsWhileItIsHeldAndLeavesThePointerAlone) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartAnySize(c, {"M"}, {{"SCALEPAD_MOUSE", ""}, {"SCALEPAD_SCALE", "1"}});  // with the mouse driver
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenPosition(Server().Display(), window.Id(), x, y));
  Server().Tool({"xdotool", "mousemove", std::to_string(x + 600), std::to_string(y + 400)});
  Server().Tool({"xdotool", "windowfocus", "--sync", window.Id()});
  window.Settle();
  const std::string pointer = PointerAt(Server());
  for (const char* key : {"Down", "Down", "Return"}) {
    SCOPED_TRACE(key);
    const Picture before = Capture(window);
    // Held for 0.4 s, as a slow press: a program that acts at the release
    // (or at its next timed wake-up, half a second on) shows nothing before.
    Server().Tool({"xdotool", "keydown", key});
    bool changed = false;
    for (double end = Now() + 0.4; !changed && Now() < end; Pause(5)) changed = !(Capture(window) == before);
    Server().Tool({"xdotool", "keyup", key});
    EXPECT_TRUE(changed) << "the screen did not change while the key was held\n" << ProgramLog();
    window.Settle();
    EXPECT_EQ(PointerAt(Server()), pointer) << "the key moved the desktop's pointer";
  }
}

TEST_F(AnySize, ANameTypedWithTheScreenFontsLettersIsStoredInItsBytes) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string c = root_ / "C";
  InstallForAnn(c);
  fs::remove(c + "/USER/SCALEPAD.DTA");  // the first run asks for the name
  StartAnySize(c, {}, {{"SCALEPAD_SCALE", "1"}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  window.Key("Return");
  shown = window.SettleAfter(shown);
  // The snowman is no letter of the font: refused (with the bell), the rest stays.
  window.Type("Zo\xC3\xAB\xE2\x98\x83");
  shown = window.SettleAfter(shown);
  window.Key("Return");
  shown = window.SettleAfter(shown);
  for (const char* step : {"150", "Return", "y", "y", "152", "Return"}) {
    if (std::string(step) == "Return") window.Key(step);
    else window.Type(step);
    shown = window.SettleAfter(shown);
  }
  EXPECT_EQ(ReadFile(c + "/USER/SCALEPAD.DTA"), DatabaseBytes(150, "Zo\x89", {{date_, 152}})) << ProgramLog();
}

TEST_F(AnySize, CtrlCPutsTheScreenOnTheClipboardAsAPicture) {
  if (!OnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string c = root_ / "C";
  InstallForAnn(c);
  const Picture frame = HeadlessGraphs(c);
  StartAnySize(c, {"G"});  // at twice the size: the picture is the frame itself
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  window.Settle();
  const std::string shown = window.Settle();
  window.Key("ctrl+c");
  std::string targets;
  for (double end = Now() + 5; targets.find("image/png") == std::string::npos && Now() < end; Pause(100))
    targets = Server().Tool({"xclip", "-selection", "clipboard", "-target", "TARGETS", "-out"});
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets << ProgramLog();
  WriteFile(root_ / "clip.png",
            Server().Tool({"xclip", "-selection", "clipboard", "-target", "image/png", "-out"}));
  EXPECT_TRUE(Picture({640, 480, PngRgb(Server(), root_ / "clip.png")}) == frame) << "the clipboard's picture";
  // The key is the desktop's: the graphs are still on the screen, untouched.
  EXPECT_EQ(window.Settle(), shown);
}

TEST_F(AnySize, AClickAtTwiceTheSizeLandsWhereItDoesHeadless) {
  ASSERT_NO_FATAL_FAILURE(StartServer("1600x1200"));  // room for the whole window at twice the size
  const std::string c = root_ / "C";
  InstallForAnn(c);
  // The menu with the mouse driver, clicked on its first title's lowest row.
  WriteFile(root_ / "menu.script", "click 40 80\nsnapshot menu\nkey Esc\nkey Esc\n");
  fs::create_directories(root_ / "shots");
  Settings headless = WindowSettings(Server(), root_ / "headless", {{'C', c}}, date_,
                                     {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", root_ / "menu.script"},
                                      {"SCALEPAD_SNAPSHOTS", root_ / "shots"}, {"SCALEPAD_MOUSE", ""}});
  pid_t run = Spawn({DistPath("SCALEPAD.EXE"), "M"}, headless, root_ / "headless.log", c + "/USER");
  EXPECT_NE(WaitForExit(run, 20), -1) << ReadFile(root_ / "headless.log");
  const Picture frame{640, 480, PngRgb(Server(), root_ / "shots/menu.png")};
  ASSERT_EQ(frame.rgb.size(), 640u * 480u * 3u) << ReadFile(root_ / "headless.log");

  StartAnySize(c, {"M"}, {{"SCALEPAD_MOUSE", ""}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  ASSERT_TRUE(AwaitSize(window, 1280, 960));
  window.Settle();
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenPosition(Server().Display(), window.Id(), x, y)) << ProgramLog();
  // Frame pixel (40, 80) is window pixels 80..81 by 160..161: the last of them.
  Server().Tool({"xdotool", "mousemove", std::to_string(x + 81), std::to_string(y + 161), "click", "1"});
  const Picture expected = WholeScaled(frame, 1280, 960);
  const Picture shown = Await(window, expected);
  EXPECT_EQ(shown, expected) << Differs(shown, expected);
}

}  // namespace
