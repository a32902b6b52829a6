// The backend that runs when the window module cannot be loaded: no display
// can be shown (the program then says so in the terminal), keys come from
// the terminal as single presses without echo, and the clock is the host's.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "platform/backend_select.h"
#include "platform/control.h"

namespace backend {
namespace {

bool terminalRaw = false;
termios savedTerminal{};
int endedPolls = 0;

void RestoreTerminal() {
  if (terminalRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  terminalRaw = false;
}

void RawTerminal() {
  if (terminalRaw || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  terminalRaw = true;
  static bool registered = false;
  if (!registered) std::atexit(RestoreTerminal);
  registered = true;
}

void Start() { endedPolls = 0; }
void Shutdown() { RestoreTerminal(); }
bool OpenDisplay() { return false; }
void Nothing() {}

// One key from the terminal, without waiting; at the end of input Enter
// once, then the program ends.
bool NextKey(std::string& key) {
  RawTerminal();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char c = 0;
  ssize_t n = read(STDIN_FILENO, &c, 1);
  if (n == 1) {
    key = c == '\n' ? std::string("\r") : c == 127 ? std::string("\b") : std::string(1, c);
    return true;
  }
  if (n == 0 || !(p.revents & POLLIN)) {
    if (endedPolls++ == 0) {
      key = "\r";
      return true;
    }
    control::EndProgram(0);
  }
  return false;
}

// Waits for the terminal, never long: a clock-driven loop keeps its pace.
void Idle() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  poll(&p, 1, 10);
}

void PointerVisible(bool) {}
void Pointer(int& x, int& y) { x = y = 0; }
void MovePointer(int, int) {}
int Buttons() { return 0; }
bool MousePresent() { return false; }

double Seconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void Pause(double seconds) {
  if (!(seconds > 0)) return;
  timespec wait{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// No window to answer meanwhile: a blocking job runs where it is.
void RunInline(const std::function<void()>& job) { job(); }

std::string SaveState() { return ""; }
void LoadState(const std::string&) {}

const Ops kOps = {
    .name = "no-window",
    .start = Start,
    .shutdown = Shutdown,
    .openDisplay = OpenDisplay,
    .showFrame = Nothing,
    .keepUp = Nothing,
    .nextKey = NextKey,
    .idle = Idle,
    .pointerVisible = PointerVisible,
    .pointer = Pointer,
    .movePointer = MovePointer,
    .buttons = Buttons,
    .mousePresent = MousePresent,
    .seconds = Seconds,
    .pause = Pause,
    .beep = Nothing,
    .runBlocking = RunInline,
    .saveState = SaveState,
    .loadState = LoadState,
};

}  // namespace

const Ops& NoWindowOps() { return kOps; }

}  // namespace backend
