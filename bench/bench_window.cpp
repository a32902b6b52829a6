// The window as a desktop program, beside ImageMagick's `display` showing
// the same 640x480 picture in the same run, on an Xvfb of its own (with
// openbox when it is installed): processor time and wake-ups a second while
// waiting at the graphs, the menu, the table editor, a prompt and the print
// program's blinking driver list; the time from exec to the first window
// content; peak memory; and the time from a key's press (through XTest) to
// the first changed frame, held and tapped (press and release sent
// together), beside xedit taking the same keys in the same run.
// Ahead of the X11 headers: their None macro would break the test framework's.
#include "tests/support/window_test.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Four days after the last weight in Bench::Database, so today has no record yet and the start
// without arguments can lead to the daily prompt.
const std::string kDate = "06-16-1995";
constexpr double kMeasureSeconds = 10;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Totals since the process started; ReportWaiting subtracts one reading from a later one.
struct Usage {
  double cpuSeconds = 0;
  long wakeUps = 0;
};

// Run time and context switches of every thread of the process.
Usage UsageOf(pid_t pid) {
  // The first number in schedstat is the time on the processor in nanoseconds. The search text
  // matches both the voluntary and the nonvoluntary line of status, so their counts are added.
  // With the error code given, a process that has no task directory yields zeros instead of an
  // exception.
  Usage u;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    if (schedstat >> ns) u.cpuSeconds += ns / 1e9;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.find("ctxt_switches:") != std::string::npos) u.wakeUps += std::stol(line.substr(line.find(':') + 1));
  }
  return u;
}

// VmHWM is the highest resident size so far, in kB; the conversion skips the blanks before the
// number and stops at the unit. The entry goes away with the process, so this has to be read
// before the program is stopped.
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The program must be a child of this process, or waitpid could not tell whether it ended. A
// program that died during the pause would look wonderfully idle, so its end is reported in place
// of the numbers. For example, 0.05 s of processor time over 10 s prints as 0.500 %.
void ReportWaiting(const char* what, pid_t pid) {
  Usage a = UsageOf(pid);
  double start = Now();
  Pause(kMeasureSeconds);
  Usage b = UsageOf(pid);
  double wall = Now() - start;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    std::printf("  %-34s the program ended while it was measured (status %d)\n", what, status);
    return;
  }
  std::printf("  %-34s %6.3f %% of a core  %6.1f wake-ups/s\n", what, 100 * (b.cpuSeconds - a.cpuSeconds) / wall,
              (b.wakeUps - a.wakeUps) / wall);
}

// Seconds from the start of `argv` to the first window on the display that
// shows more than one colour; the program is left running (its pid in `pid`).
double FirstContent(const XServer& server, const std::vector<std::string>& argv, const Settings& settings,
                    const std::string& log, const std::string& directory, pid_t& pid) {
  Display* d = XOpenDisplay(server.Display().c_str());
  if (!d) return -1;
  // A window can vanish between the event that announced it and the calls that look at it. Xlib's
  // default handler would end the benchmark on that error; with this one the calls just fail and
  // the window is passed over.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  // Waits until the server has taken in the event selection. Started earlier, the program could
  // create its window before anyone was listening, and it would never get into the list.
  XSync(d, False);
  std::vector<Window> created;
  double start = Now();
  pid = Spawn(argv, settings, log, directory);
  double found = -1;
  while (found < 0 && Now() - start < 20) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      // Override-redirect windows, the kind a window manager leaves alone, are not candidates for
      // the program's main window.
      if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) created.push_back(e.xcreatewindow.window);
    }
    for (Window w : created) {
      XWindowAttributes at;
      // Windows not yet mapped, and those narrower than 320 pixels, are passed over this time but
      // stay in the list, so they are looked at again on the next round.
      if (!XGetWindowAttributes(d, w, &at) || at.map_state != IsViewable || at.width < 320) continue;
      XImage* image = XGetImage(d, w, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
      if (!image) continue;
      // A window in one flat colour does not count as content. Each third pixel in both directions
      // is compared with the corner: 214 x 160 = 34,240 samples for 640x480, ending at the first
      // that differs.
      unsigned long first = XGetPixel(image, 0, 0);
      bool content = false;
      for (int y = 0; y < at.height && !content; y += 3)
        for (int x = 0; x < at.width && !content; x += 3) content = XGetPixel(image, x, y) != first;
      XDestroyImage(image);
      if (content) {
        found = Now() - start;
        break;
      }
    }
    // This sleep and the time to fetch the image limit how finely the moment is caught. After 20 s
    // without content the result is -1, and the program still runs, so the caller has to stop it
    // in that case too.
    if (found < 0) Pause(0.001);
  }
  XCloseDisplay(d);
  return found;
}

// The middle of the sorted copy, index 2 of five; -1 for an empty list.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The window's picture now, or the part `area` of it ("" when it cannot be read).
std::string Pixels(Display* d, Window w, const XRectangle* area = nullptr) {
  XWindowAttributes at;
  if (!XGetWindowAttributes(d, w, &at)) return "";
  XRectangle all{0, 0, static_cast<unsigned short>(at.width), static_cast<unsigned short>(at.height)};
  const XRectangle& r = area ? *area : all;
  XImage* image = XGetImage(d, w, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
  if (!image) return "";
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return bytes;
}

// The box around the pixels that differ between two whole pictures of 32-bit pixels.
void Grow(XRectangle& box, bool& any, const std::string& a, const std::string& b, int width, int height) {
  if (a.size() != b.size() || width <= 0 || height <= 0) return;
  const std::size_t row = a.size() / static_cast<std::size_t>(height);  // the bytes of a line
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    if (a.compare(i, 4, b, i, 4) == 0) continue;
    int x = static_cast<int>(i % row / 4), y = static_cast<int>(i / row);
    if (x >= width) continue;
    if (!any) box = {static_cast<short>(x), static_cast<short>(y), 1, 1};
    int left = std::min<int>(box.x, x), top = std::min<int>(box.y, y);
    int right = std::max<int>(box.x + box.width, x + 1), bottom = std::max<int>(box.y + box.height, y + 1);
    box = {static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(right - left),
           static_cast<unsigned short>(bottom - top)};
    any = true;
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

// Milliseconds from each key's press to the first change of the window's
// picture, one key after another from `keys` (repeated `presses` times).
// Held: released only after the change; tapped: released at once, in the
// same request to the server. A press that changes nothing in 2 s is left out.
std::vector<double> KeyToFrame(const XServer& server, const std::string& id, const std::vector<KeySym>& keys,
                               bool tapped, int presses) {
  std::vector<double> ms;
  Display* d = XOpenDisplay(server.Display().c_str());
  if (!d) return ms;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window w = static_cast<Window>(std::stoul(id));
  server.Tool({"xdotool", "windowfocus", "--sync", id});
  // First each key once, to find where the keys change the picture: the
  // presses timed then read back only that part, so that reading the
  // picture takes little of the time measured.
  XWindowAttributes at;
  if (!XGetWindowAttributes(d, w, &at)) return ms;
  XRectangle box{};
  bool any = false;
  for (KeySym key : keys) {
    const std::string before = Pixels(d, w);
    KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    Pause(0.3);
    Grow(box, any, before, Pixels(d, w), at.width, at.height);
  }
  const XRectangle* area = any ? &box : nullptr;
  for (int i = 0; i < presses; ++i) {
    KeyCode code = XKeysymToKeycode(d, keys[static_cast<std::size_t>(i) % keys.size()]);
    const std::string before = Pixels(d, w, area);
    XTestFakeKeyEvent(d, code, True, 0);
    if (tapped) XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    const double start = Now();
    bool changed = false;
    while (!changed && Now() - start < 2) changed = Pixels(d, w, area) != before;
    if (changed) ms.push_back((Now() - start) * 1000);
    if (!tapped) XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    Pause(0.15);  // the screen settles (a menu's redraw, a blink) before the next key
  }
  XCloseDisplay(d);
  return ms;
}

void ReportLatency(const char* what, const std::vector<double>& ms, double peer) {
  double median = Median(ms);
  std::printf("  %-44s median %6.2f ms  90th %6.2f ms  (%zu presses)", what, median, Percentile(ms, 0.9), ms.size());
  if (peer > 0) std::printf("  %.2fx xedit", median / peer);
  std::printf("\n");
}

struct Bench {
  TempDir root;
  XServer server{root / "x"};
  bool windowManager = false;
  std::string c = root / "C";

  Settings WindowOf(const Settings& more = {}) {
    return WindowSettings(server, root / "window", {{'C', c}}, kDate, more);
  }
  std::vector<std::string> Scalepad(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {DistPath("SCALEPAD.EXE")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }
  void Reset() { WriteFile(c + "/USER/SCALEPAD.DTA", Database()); }
  static std::string Database() { return DatabaseBytes(150, "Ann", TwelveDays()); }
};

// Starts SCALEPAD with `arguments`, plays the keys (xdotool names; one
// character is typed), and measures the wait on the screen they lead to.
void WaitingAt(Bench& b, const char* what, const std::vector<std::string>& arguments,
               const std::vector<std::string>& keys, long* peak = nullptr) {
  b.Reset();
  pid_t pid = Spawn(b.Scalepad(arguments), b.WindowOf({{"SCALEPAD_LPT1", b.root / "lpt1.prn"}}),
                    b.root / "program.log", b.c + "/USER");
  ScalepadWindow window(b.server);
  if (!window.Find()) {
    std::printf("  %s: no window\n", what);
    Stop(pid);
    return;
  }
  std::string shown = window.Settle();
  // Each key is sent after the screen has settled from the one before, and the picture seen then
  // is handed on as the starting point for the next wait.
  for (const std::string& key : keys) {
    if (key.size() == 1) window.Type(key);
    else window.Key(key);
    shown = window.SettleAfter(shown, 10);
  }
  // Lets work left over from the last key finish, so that the measurement covers waiting alone.
  Pause(1);
  ReportWaiting(what, pid);
  // Read between the measurement and Stop, while the process still has its entry in /proc.
  if (peak) *peak = PeakKilobytes(pid);
  Stop(pid);
}

// Key press to frame: xedit typing a letter and taking it back, then
// SCALEPAD's menu moving its highlight, with and without the mouse driver.
void KeyLatencies(Bench& b) {
  constexpr int kPresses = 30;
  std::printf("key press to changed frame (XTest):\n");
  double peerHeld = -1, peerTapped = -1;
  if (!OnPath("xedit")) {
    std::printf("  xedit is not installed (x11-apps): no peer\n");
  } else {
    pid_t xedit = Spawn({"xedit", "-geometry", "640x480+0+0", b.root / "peer.txt"}, {{"DISPLAY", b.server.Display()}},
                        b.root / "xedit.log", b.root.path());
    std::string id;
    for (int i = 0; i < 100 && id.empty(); ++i) {
      Pause(0.1);
      id = b.server.Tool({"xdotool", "search", "--onlyvisible", "--class", "Xedit"});
      id = id.substr(0, id.find('\n'));
      if (!id.empty() && !std::isdigit(static_cast<unsigned char>(id[0]))) id.clear();
    }
    if (id.empty()) {
      std::printf("  xedit: no window\n");
    } else {
      // The text pane takes the keys where the pointer is.
      b.server.Tool({"xdotool", "mousemove", "320", "300"});
      std::vector<double> held = KeyToFrame(b.server, id, {XK_a, XK_BackSpace}, false, kPresses);
      std::vector<double> tapped = KeyToFrame(b.server, id, {XK_a, XK_BackSpace}, true, kPresses);
      peerHeld = Median(held);
      peerTapped = Median(tapped);
      ReportLatency("xedit, a letter and Backspace, held", held, -1);
      ReportLatency("xedit, a letter and Backspace, tapped", tapped, -1);
    }
    Stop(xedit);
  }
  for (const char* mouse : {"", "none"}) {
    b.Reset();
    pid_t pid = Spawn(b.Scalepad({"M"}), b.WindowOf({{"SCALEPAD_MOUSE", mouse}}), b.root / "program.log",
                      b.c + "/USER");
    ScalepadWindow window(b.server);
    if (!window.Find()) {
      std::printf("  SCALEPAD: no window\n");
      Stop(pid);
      continue;
    }
    window.Settle();
    std::string with = std::string(*mouse ? "no mouse driver" : "mouse driver");
    std::vector<double> held = KeyToFrame(b.server, window.Id(), {XK_Down, XK_Up}, false, kPresses);
    std::vector<double> tapped = KeyToFrame(b.server, window.Id(), {XK_Down, XK_Up}, true, kPresses);
    ReportLatency(("SCALEPAD menu, Down and Up, held, " + with).c_str(), held, peerHeld);
    ReportLatency(("SCALEPAD menu, Down and Up, tapped, " + with).c_str(), tapped, peerTapped);
    Stop(pid);
  }
}

}  // namespace

// "bench_window keys" measures only the key press to frame.
int main(int argc, char** argv) {
  const bool keysOnly = argc > 1 && std::string(argv[1]) == "keys";
  std::string missing = MissingWindowTool();
  if (!missing.empty()) {
    std::printf("bench_window: %s is not installed\n", missing.c_str());
    return 0;
  }
  Bench b;
  if (!b.server.Running()) {
    std::printf("bench_window: no Xvfb\n");
    return 1;
  }
  b.windowManager = b.server.StartWindowManager();
  std::printf("Xvfb 1280x1024, %s\n", b.windowManager ? "openbox" : "no window manager");
  InstallForAnn(b.c);
  if (keysOnly) {
    KeyLatencies(b);
    return 0;
  }

  // The same picture for display: the graphs of "SCALEPAD G", headless.
  const std::string shots = b.root / "shots";
  MakeDirectories(shots);
  ProgramRun run;
  run.arguments = {"G"};
  run.workingDirectory = b.c + "/USER";
  run.drives = {{'C', b.c}};
  run.script = "snapshot graphs\n";
  run.snapshots = shots;
  run.date = kDate;
  run.mouse = false;
  RunHeadless(run, 60);
  const std::string picture = shots + "/graphs.png";

  std::printf("waiting (%.0f s each):\n", kMeasureSeconds);
  pid_t display = -1;
  FirstContent(b.server, {"display", "-geometry", "+0+0", picture}, {{"DISPLAY", b.server.Display()}},
               b.root / "display.log", b.root.path(), display);
  Pause(1);
  ReportWaiting("display, the graphs picture", display);
  long displayPeak = PeakKilobytes(display);
  Stop(display);

  long scalepadPeak = 0;
  WaitingAt(b, "SCALEPAD, the daily graphs", {"G"}, {}, &scalepadPeak);
  WaitingAt(b, "SCALEPAD, the menu", {"M"}, {});
  WaitingAt(b, "SCALEPAD, the table editor", {"M"}, {"w", "Down", "Down", "Down", "Return"});
  WaitingAt(b, "SCALEPAD, the daily prompt", {}, {});
  WaitingAt(b, "CHARTOUT, the blinking driver list", {"G"}, {"p"});

  std::vector<double> scalepad, shown;
  for (int i = 0; i < 5; ++i) {
    pid_t pid = -1;
    b.Reset();
    scalepad.push_back(FirstContent(b.server, b.Scalepad({"G"}), b.WindowOf(), b.root / "program.log",
                                    b.c + "/USER", pid));
    Stop(pid);
    shown.push_back(FirstContent(b.server, {"display", "-geometry", "+0+0", picture},
                                 {{"DISPLAY", b.server.Display()}}, b.root / "display.log", b.root.path(), pid));
    Stop(pid);
  }
  double mine = Median(scalepad), theirs = Median(shown);
  std::printf("exec to first window content (median of 5): SCALEPAD G %.1f ms, display %.1f ms (%.2fx)\n",
              mine * 1000, theirs * 1000, mine / theirs);
  std::printf("peak memory: SCALEPAD at the graphs %.1f MB, display %.1f MB\n", scalepadPeak / 1024.0,
              displayPeak / 1024.0);

  KeyLatencies(b);
  return 0;
}
