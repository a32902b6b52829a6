// The real window under test: an X server of our own (Xvfb), programs
// started on it, keys sent with xdotool and the window captured with
// ImageMagick, for comparison with the headless snapshots.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using Settings = std::vector<std::pair<std::string, std::string>>;

bool OnPath(const std::string& program);
// The first of Xvfb, xdotool and ImageMagick that is missing ("" when all are there).
std::string MissingWindowTool();

// Starts a program in the background, in a process group of its own, with
// standard output and error into `log`. The child gets our environment
// without any SCALEPAD_ setting, then `settings` (an empty value is set
// empty, not removed).
pid_t Spawn(const std::vector<std::string>& argv, const Settings& settings, const std::string& log,
            const std::string& workingDirectory = "");
// Its exit status (128 + signal when killed); -1 when it did not end in
// time, after which its whole group is killed.
int WaitForExit(pid_t pid, double seconds);
// Whether the program has ended (it is left to be waited for).
bool HasEnded(pid_t pid);
// Ends the program and anything it started (its process group).
void Stop(pid_t pid);

// An X server on a display number of its own, for the life of the object.
class XServer {
 public:
  // `folder` holds its log and the tools' output; `screen` is WIDTHxHEIGHT.
  explicit XServer(const std::string& folder, const std::string& screen = "1280x1024");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }
  std::string Log() const;
  // Starts openbox on this display and waits until it manages windows;
  // false when openbox is not installed or did not come up.
  bool StartWindowManager();
  // Runs a tool on this display to its end; its standard output and error.
  std::string Tool(const std::vector<std::string>& argv, int* status = nullptr, double seconds = 20) const;

 private:
  std::string folder_, display_;
  pid_t pid_ = -1;
  pid_t windowManager_ = -1;
};

// The window titled SCALEPAD on the server: whichever program owns it at the
// moment (a program loaded in place opens a window of its own).
class ScalepadWindow {
 public:
  explicit ScalepadWindow(const XServer& server) : server_(server) {}
  // Waits for the window to appear; false when none came within the time.
  bool Find(double seconds = 10);
  const std::string& Id() const { return id_; }
  // Keys to the window, with the input focus moved to it first.
  void Type(const std::string& text);
  void Key(const std::string& xdotoolKeyName);
  // The window's pixels now, as 8-bit RGB rows of 640 pixels ("" when it cannot be read).
  std::string Grab();
  // Waits until two captures 200 ms apart are equal (at most `seconds`); the last capture.
  std::string Settle(double seconds = 3, bool* settled = nullptr);
  // Waits until the window no longer shows `before` (at most `seconds`), then
  // until it settles: the screen that a key leads to.
  std::string SettleAfter(const std::string& before, double seconds = 3);
  // The first capture within `seconds` equal to `expected`, or else the closest one seen.
  std::string Match(const std::string& expected, double seconds);

 private:
  const XServer& server_;
  std::string id_;
  int grabs_ = 0;
};

// A PNG file as 8-bit RGB rows ("" when it cannot be read).
std::string PngRgb(const XServer& server, const std::string& png);
// A headless frame as a 640x480 window shows it: a text screen's 400 rows
// centred between black bands (the window keeps its size across modes).
std::string AsWindowShows(const std::string& frame);
// Pixels that differ between two RGB images of 640-pixel rows (all of the
// larger one when the sizes differ).
std::size_t DifferingPixels(const std::string& a, const std::string& b);
// Where two images differ, for a failure message: count, sizes and the box around the differences.
std::string DescribeDifference(const std::string& shown, const std::string& expected);

// A flow played in the window after a headless run of the same keys: keys
// typed, one key by its input-script name, or a moment whose window capture
// must equal the headless snapshot of that name.
struct FlowStep {
  enum Kind { kType, kKey, kMoment } kind;
  std::string text;                // the text typed, the key's name, or the moment's name
  std::vector<std::string> shows;  // a moment: texts its snapshot shows
  double within = 3;               // a moment: seconds the window may take to come to it
};
FlowStep TypeStep(std::string text);
FlowStep KeyStep(std::string name);
FlowStep MomentStep(std::string name, std::vector<std::string> shows, double within = 3);
// The headless input script of the steps (a snapshot at every moment).
std::string FlowScript(const std::vector<FlowStep>& steps);
// An input-script key name as xdotool calls it.
std::string XdotoolKey(const std::string& scriptName);
// A program in the window on `server`: the display, scale 1, the date, no
// mouse, the drives A to E (unmapped unless given), LPT1 unmapped unless
// given in `more` (whose settings replace any of the same name), and XDG
// folders of its own under `folder`.
Settings WindowSettings(const XServer& server, const std::string& folder, const std::map<char, std::string>& drives,
                        const std::string& date, const Settings& more = {});
}  // namespace testing_support
