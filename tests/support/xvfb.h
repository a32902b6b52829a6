// The real window under test: an X server of our own (Xvfb), programs
// started on it, keys sent with xdotool and the window captured with
// ImageMagick, for comparison with the headless snapshots.
#pragma once

#include <sys/types.h>

#include <cstddef>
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
// Ends the program and anything it started (its process group).
void Stop(pid_t pid);

// An X server on a display number of its own, for the life of the object.
class XServer {
 public:
  explicit XServer(const std::string& folder);  // folder for its log and the tools' output
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }
  std::string Log() const;
  // Runs a tool on this display to its end; its standard output and error.
  std::string Tool(const std::vector<std::string>& argv, int* status = nullptr, double seconds = 20) const;

 private:
  std::string folder_, display_;
  pid_t pid_ = -1;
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
// Pixels that differ between two RGB images of 640-pixel rows (all of the
// larger one when the sizes differ).
std::size_t DifferingPixels(const std::string& a, const std::string& b);
// Where two images differ, for a failure message: count, sizes and the box around the differences.
std::string DescribeDifference(const std::string& shown, const std::string& expected);

}  // namespace testing_support
