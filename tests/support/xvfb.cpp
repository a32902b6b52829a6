/*
 * Runs programs on a virtual X server, sends them keys and compares what their window shows with
 * expected frames. Programs and tools start through one fork-and-exec routine that puts each in
 * its own process group, so that stopping one also reaches what it started. The server object
 * claims a display number and passes it to the tools; the window object works through those tools,
 * keeps the window's id between calls and searches again once a capture fails. Captures, decoded
 * PNG files and the comparisons share one format, raw RGB in rows of 640 pixels.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/run_program.h"

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRowBytes = 640 * 3;

// A missing or unreadable file gives "", the same as an empty one; callers treat both as nothing
// to use.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The steady clock keeps deadlines right when the system time is changed during a wait.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string MissingWindowTool() {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!OnPath(tool)) return tool;
  return "";
}

pid_t Spawn(const std::vector<std::string>& argv, const Settings& settings, const std::string& log,
            const std::string& workingDirectory) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    // Settings from the developer's own shell must not reach the program under test; only those
    // passed in count.
    if (name.rfind("SCALEPAD_", 0) == 0) continue;
    bool replaced = false;
    for (const auto& [k, v] : settings) replaced = replaced || k == name;
    // An inherited entry is dropped when a setting has its name, since a lookup would find the
    // first of two.
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [k, v] : settings) environment.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  // The pointers refer into the strings of `environment`, so nothing may be added to that vector
  // from here on. The same holds for `arguments`.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = argv;
  for (std::string& a : arguments) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Set in the child and again in the parent: whichever runs first, the group exists before Stop
    // can signal it.
    setpgid(0, 0);
    // Opened before the change of folder, so a relative log path is taken from the caller's
    // folder.
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // _exit skips the exit handlers and stream buffers copied from the parent. Status 126 means
    // the folder could not be entered, 127 that the program could not be started.
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    // execvp has no parameter for the environment and passes on `environ`, so that is exchanged
    // first.
    environ = envp.data();
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// Polls every 20 ms, and at least once even for 0 seconds. A program killed by SIGKILL (9) gives
// 137. The process has been reaped on return, so its pid must not be used again.
int WaitForExit(pid_t pid, double seconds) {
  double end = Now() + seconds;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    Sleep(20);
  } while (Now() < end);
  Stop(pid);
  return -1;
}

bool HasEnded(pid_t pid) {
  // With WNOHANG the call also succeeds when nothing has ended, leaving si_pid at 0; hence the
  // zeroed struct and the comparison. WNOWAIT keeps the exit status for a later WaitForExit.
  siginfo_t info{};
  return pid > 0 && waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

void Stop(pid_t pid) {
  // Zero or a negative number would make kill address the caller's own group or other processes,
  // so a failed Spawn's -1 stops here.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

namespace {

// The process that holds an X display number, from its lock file (0: none).
pid_t LockOwner(const std::string& number) {
  std::string text = ReadAll("/tmp/.X" + number + "-lock");
  // The file holds the pid padded with blanks, such as "      1234". A missing or empty file gives
  // 0, which matches no started server.
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  return static_cast<pid_t>(std::atol(text.c_str() + start));
}

}  // namespace

XServer::XServer(const std::string& folder, const std::string& screen) : folder_(folder) {
  fs::create_directories(folder_);
  // The starting number depends on the pid, so that parallel tests seldom meet: pid 1234 starts at
  // 40 + 34 = 74. When no number up to 299 works, pid_ stays -1 and Running() is false.
  for (int n = 40 + getpid() % 50; n < 300; ++n) {
    std::string number = std::to_string(n);
    if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) continue;
    display_ = ":" + number;
    pid_ = Spawn({"Xvfb", display_, "-screen", "0", screen + "x24", "-nolisten", "tcp"}, {}, folder_ + "/xvfb.log");
    std::string socket = "/tmp/.X11-unix/X" + number;
    for (int i = 0; i < 400 && !fs::exists(socket); ++i) {  // up to 20 s on a loaded machine
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // lost the race for this number
      Sleep(50);
    }
    // Two tests may try the same number at once: the server is ours only
    // when the display's lock file names our process.
    if (fs::exists(socket) && LockOwner(number) == pid_) return;
    Stop(pid_);
    pid_ = -1;
  }
}

XServer::~XServer() {
  if (windowManager_ > 0) Stop(windowManager_);
  if (pid_ <= 0) return;
  // SIGTERM lets Xvfb remove its socket and lock file; left behind, they would make the
  // constructor pass over this number in later runs. WaitForExit kills it after 5 seconds.
  kill(pid_, SIGTERM);
  WaitForExit(pid_, 5);
}

bool XServer::StartWindowManager() {
  if (!OnPath("openbox") || !Running()) return false;
  windowManager_ = Spawn({"openbox", "--sm-disable"}, {{"DISPLAY", display_}, {"HOME", folder_}},
                         folder_ + "/openbox.log");
  for (int i = 0; i < 200; ++i) {  // up to 10 s on a loaded machine
    // The window manager sets this root property once it has taken charge, and xprop prints
    // "window id" only when the property is there. On a timeout the process is left for the
    // destructor to stop.
    if (Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

std::string XServer::Log() const { return ReadAll(folder_ + "/xvfb.log"); }

std::string XServer::Tool(const std::vector<std::string>& argv, int* status, double seconds) const {
  // Each run overwrites the same file, so tools on one server must run one after another. After a
  // timeout the status is -1 and the output so far is returned.
  std::string log = folder_ + "/tool.out";
  pid_t pid = Spawn(argv, {{"DISPLAY", display_}}, log);
  int s = WaitForExit(pid, seconds);
  if (status) *status = s;
  return ReadAll(log);
}

bool ScalepadWindow::Find(double seconds) {
  double end = Now() + seconds;
  do {
    int status = 0;
    std::string found = server_.Tool({"xdotool", "search", "--name", "^SCALEPAD$"}, &status);
    // The output also holds standard error, so a leading digit is required before it is taken for
    // an id. Of several matches the first line is used.
    if (status == 0 && !found.empty() && std::isdigit(static_cast<unsigned char>(found[0]))) {
      id_ = found.substr(0, found.find('\n'));
      return true;
    }
    Sleep(50);
  } while (Now() < end);
  id_.clear();
  return false;
}

void ScalepadWindow::Type(const std::string& text) {
  if (id_.empty()) Find();
  server_.Tool({"xdotool", "windowfocus", "--sync", id_});
  server_.Tool({"xdotool", "type", "--delay", "40", text});
}

void ScalepadWindow::Key(const std::string& xdotoolKeyName) {
  if (id_.empty()) Find();
  server_.Tool({"xdotool", "windowfocus", "--sync", id_});
  server_.Tool({"xdotool", "key", xdotoolKeyName});
}

std::string ScalepadWindow::Grab() {
  // The second attempt is for an id that has gone stale: the first clears it, and the next
  // searches for the window that took its place.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (id_.empty() && !Find(5)) return "";
    const char* folder = std::getenv("TMPDIR");
    std::string file = std::string(folder && *folder ? folder : "/tmp") + "/scalepad-window-grab-" +
                       std::to_string(getpid()) + "-" + std::to_string(grabs_++ % 2) + ".rgb";
    // import does not return when the window goes while it looks for it:
    // ask first, and give it little time.
    int status = 0;
    server_.Tool({"xdotool", "getwindowname", id_}, &status);
    if (status == 0) server_.Tool({"import", "-window", id_, "-depth", "8", "rgb:" + file}, &status, 3);
    std::string pixels = status == 0 ? ReadAll(file) : "";
    fs::remove(file);
    // A capture cut short within a row is refused; a full 640x480 one has 921600 bytes, 480 rows
    // of 1920.
    if (!pixels.empty() && pixels.size() % kRowBytes == 0) return pixels;
    id_.clear();  // the window has gone: a program loaded in place has a new one
  }
  return "";
}

std::string ScalepadWindow::Settle(double seconds, bool* settled) {
  double end = Now() + seconds;
  Sleep(100);
  std::string previous = Grab();
  while (true) {
    Sleep(200);
    std::string now = Grab();
    // Two failed captures are equal as well, but "" never counts as settled. The deadline is
    // checked after the comparison, so at least one is made even when `seconds` is 0.
    if (!now.empty() && now == previous) {
      if (settled) *settled = true;
      return now;
    }
    previous = now;
    if (Now() >= end) break;
  }
  if (settled) *settled = false;
  return previous;
}

// A key that changes nothing uses up the whole time and then returns the unchanged screen.
// Settling has its own default limit on top of `seconds`.
std::string ScalepadWindow::SettleAfter(const std::string& before, double seconds) {
  double end = Now() + seconds;
  while (Grab() == before && Now() < end) Sleep(30);
  return Settle();
}

std::string ScalepadWindow::Match(const std::string& expected, double seconds) {
  double end = Now() + seconds;
  std::string best;
  // The largest possible value, so the first capture becomes the best so far. A failed capture
  // counts as wholly different from `expected` and gives way to a closer one.
  std::size_t bestDifference = ~std::size_t{0};
  do {
    std::string now = Grab();
    if (now == expected) return now;
    std::size_t difference = DifferingPixels(now, expected);
    if (difference < bestDifference) {
      best = now;
      bestDifference = difference;
    }
    Sleep(40);
  } while (Now() < end);
  return best;
}

std::string PngRgb(const XServer& server, const std::string& png) {
  std::string raw = png + ".rgb";
  int status = 0;
  server.Tool({"convert", png, "-depth", "8", "rgb:" + raw}, &status);
  std::string pixels = status == 0 ? ReadAll(raw) : "";
  fs::remove(raw);
  return pixels;
}

std::string AsWindowShows(const std::string& frame) {
  const std::size_t rows = frame.size() / kRowBytes;
  if (rows >= 480 || frame.size() % kRowBytes != 0) return frame;
  // 400 rows get 40 black ones above and 40 below; with an odd remainder the extra row goes below.
  // Frames of 480 rows or more, or with a broken row, are returned unchanged.
  const std::size_t above = (480 - rows) / 2;
  return std::string(above * kRowBytes, '\0') + frame + std::string((480 - rows - above) * kRowBytes, '\0');
}

std::size_t DifferingPixels(const std::string& a, const std::string& b) {
  // A 640x480 image against a 640x400 one gives 307200, the pixel count of the larger.
  if (a.size() != b.size()) return std::max(a.size(), b.size()) / 3;
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 2 < a.size(); i += 3)
    if (a.compare(i, 3, b, i, 3) != 0) ++differing;
  return differing;
}

std::string DescribeDifference(const std::string& shown, const std::string& expected) {
  std::ostringstream out;
  out << DifferingPixels(shown, expected) << " differing pixels; window 640x" << shown.size() / kRowBytes
      << ", headless 640x" << expected.size() / kRowBytes;
  if (shown.size() != expected.size()) return out.str();
  // The box starts inside out, so the first differing pixel sets all four sides; `right` still at
  // -1 means there was none. Byte 5766, for example, is pixel 1922, at column 2 of row 3.
  int left = 640, top = 1 << 20, right = -1, bottom = -1;
  for (std::size_t i = 0; i + 2 < shown.size(); i += 3) {
    if (shown.compare(i, 3, expected, i, 3) == 0) continue;
    int x = static_cast<int>(i / 3 % 640), y = static_cast<int>(i / kRowBytes);
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  if (right >= 0) out << " within (" << left << "," << top << ")-(" << right << "," << bottom << ")";
  return out.str();
}

FlowStep TypeStep(std::string text) { return {FlowStep::kType, std::move(text), {}}; }
FlowStep KeyStep(std::string name) { return {FlowStep::kKey, std::move(name), {}}; }
FlowStep MomentStep(std::string name, std::vector<std::string> shows, double within) {
  return {FlowStep::kMoment, std::move(name), std::move(shows), within};
}

// Each step becomes one line, so its text must not contain a line break. The expected texts and
// the time limit of a moment are not part of the script.
std::string FlowScript(const std::vector<FlowStep>& steps) {
  std::string script;
  for (const FlowStep& step : steps) {
    if (step.kind == FlowStep::kType) script += "type " + step.text + "\n";
    if (step.kind == FlowStep::kKey) script += "key " + step.text + "\n";
    if (step.kind == FlowStep::kMoment) script += "snapshot " + step.text + "\n";
  }
  return script;
}

// xdotool takes X keysym names, in which the page keys are Next and Prior.
std::string XdotoolKey(const std::string& scriptName) {
  if (scriptName == "Enter") return "Return";
  if (scriptName == "Esc") return "Escape";
  if (scriptName == "PgDn") return "Next";
  if (scriptName == "PgUp") return "Prior";
  return scriptName;  // Up, Down, Left, Right, F1..F10
}

Settings WindowSettings(const XServer& server, const std::string& folder, const std::map<char, std::string>& drives,
                        const std::string& date, const Settings& more) {
  Settings settings = {{"DISPLAY", server.Display()}, {"SCALEPAD_SCALE", "1"}, {"SCALEPAD_DATE", date},
                       {"SCALEPAD_MOUSE", "none"},   {"XDG_DATA_HOME", folder + "/data"},
                       {"XDG_STATE_HOME", folder + "/state"},
                       {"XDG_RUNTIME_DIR", folder + "/run"}};
  // Each of the five letters gets a setting, empty when it is not in `drives`.
  for (char drive = 'A'; drive <= 'E'; ++drive) {
    auto it = drives.find(drive);
    settings.push_back({std::string("SCALEPAD_DRIVE_") + drive, it == drives.end() ? "" : it->second});
  }
  settings.push_back({"SCALEPAD_LPT1", ""});
  // A setting in `more` replaces the one above of the same name (the first of two would win).
  for (const auto& setting : more) {
    auto same = std::find_if(settings.begin(), settings.end(), [&](const auto& s) { return s.first == setting.first; });
    if (same != settings.end()) same->second = setting.second;
    else settings.push_back(setting);
  }
  fs::create_directories(folder + "/data");
  fs::create_directories(folder + "/run");
  // The XDG rules ask for a runtime folder that only its owner can enter, and programs may refuse
  // another.
  fs::permissions(folder + "/run", fs::perms::owner_all, fs::perm_options::replace);
  return settings;
}

}  // namespace testing_support
