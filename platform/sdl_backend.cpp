// The SDL2 backend: one window showing the adapter's frame, scaled by a
// whole factor; the host keyboard, mouse and clock. Before a window is open
// (the host-terminal mode) keys come from the terminal.
//
// Waiting for input costs nothing: after a few empty polls in a row a poll
// sleeps until a window event comes, but never past the next moment that a
// clock-driven loop may need (a text blink, or a program that watches the
// clock while it waits).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/backend_select.h"
#include "platform/sdl_internal.h"
#include "platform/state_handoff.h"

namespace backend {
namespace {

using sdl::s;

// Empty polls in a row after which a poll waits for the next host event.
constexpr int kBusyPolls = 3;
// The longest a poll waits with nothing to wake it.
constexpr double kLongestWait = 0.5;
// A program that reads the clock while it waits for a key watches the time:
// its polls wait no longer than this (well under the 55 ms tick of the DOS
// clock, so its timing does not change).
constexpr double kClockLoopWait = 0.01;
// Long work that draws is shown this often.
constexpr double kKeepUpSeconds = 0.02;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void Start() {
  s.keys.clear();
  s.emptyPolls = 0;
  const char* mouse = std::getenv("SCALEPAD_MOUSE");
  s.mouse = !(mouse && std::string(mouse) == "none");
}

void Shutdown() {
  sdl::StopService();
  sdl::CloseBell();
  sdl::CloseWindow();
  s.wanted = false;
  if (s.videoReady) SDL_Quit();
  s.videoReady = false;
  sdl::RestoreTerminal();
}

// The window itself opens at the first frame that is shown.
bool OpenDisplay() {
  if (s.wanted) return true;
  if (!s.videoReady && !sdl::StartVideo()) return false;
  sdl::RestoreTerminal();
  s.wanted = true;
  s.presentedChange = ~0ull;
  return true;
}

void ShowFrame() {
  if (!s.wanted) return;
  sdl::Pump();
  sdl::Refresh();
}

void KeepUp() {
  if (s.window && sdl::Monotonic() - s.refreshed >= kKeepUpSeconds) {
    sdl::Pump();
    sdl::Refresh();
  }
}

bool NextKey(std::string& key) {
  if (s.wanted) {
    sdl::Pump();
    sdl::Refresh();
  } else if (s.keys.empty() && sdl::TerminalKey(key)) {
    s.emptyPolls = 0;
    return true;
  }
  if (s.keys.empty()) return false;
  key = s.keys.front();
  s.keys.pop_front();
  s.emptyPolls = 0;
  return true;
}

// How long an empty poll may sleep, in milliseconds.
int WaitLimit() {
  double limit = s.clockRead ? kClockLoopWait : kLongestWait;
  limit = std::min(limit, sdl::NextBlinkChange());
  if (s.wanted && !vga::DisplayEnabled() && !s.presentedDark)
    limit = std::min(limit, std::max(0.0, s.waitingSince + sdl::kDarkAfterSeconds - sdl::Monotonic()));
  return static_cast<int>(limit * 1000) + 1;
}

void Idle() {
  if (s.emptyPolls++ == 0) s.waitingSince = sdl::Monotonic();
  sdl::Refresh();
  if (s.emptyPolls <= kBusyPolls) return;
  int ms = WaitLimit();
  if (s.wanted) SDL_WaitEventTimeout(nullptr, ms);
  else sdl::WaitTerminal(ms);
  s.clockRead = false;
}

void PointerVisible(bool visible) {
  s.pointerShown = visible;
  if (s.window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Pointer(int& x, int& y) {
  x = y = 0;
  if (s.window) sdl::Pump();
  if (s.ownPointer) {
    x = s.ownX;
    y = s.ownY;
    return;
  }
  if (!s.window) return;
  SDL_GetMouseState(&x, &y);
  x /= s.scale;
  y /= s.scale;
}

// The host pointer is the user's: it is moved only while it is inside the
// window and the window has the input focus.
void MovePointer(int x, int y) {
  if (s.window && SDL_GetMouseFocus() == s.window && SDL_GetKeyboardFocus() == s.window) {
    SDL_WarpMouseInWindow(s.window, x * s.scale + s.scale / 2, y * s.scale + s.scale / 2);
    s.ownPointer = false;
    return;
  }
  s.ownPointer = true;
  s.ownX = x;
  s.ownY = y;
}

int Buttons() {
  if (!s.window) return 0;
  sdl::Pump();
  sdl::Refresh();
  int buttons = sdl::ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | s.buttonLatch;
  s.buttonLatch = 0;
  return buttons;
}

bool MousePresent() { return s.mouse; }

double Seconds() {
  s.clockRead = true;
  return Now();
}

void Pause(double seconds) {
  double end = sdl::Monotonic() + seconds;
  while (true) {
    if (s.wanted) {
      sdl::Pump();
      sdl::Refresh();
    }
    double left = end - sdl::Monotonic();
    if (left <= 0) break;
    int ms = static_cast<int>(std::min(left, sdl::NextBlinkChange()) * 1000.0) + 1;
    if (s.wanted) SDL_WaitEventTimeout(nullptr, ms);
    else SDL_Delay(static_cast<Uint32>(ms));
  }
}

void Beep() { sdl::Bell(); }

std::string SaveState() {
  sdl::RememberPosition();
  std::string out;
  handoff::PutNumber(out, s.havePosition ? 1 : 0);
  handoff::PutNumber(out, s.windowX);
  handoff::PutNumber(out, s.windowY);
  // A close asked for during long work (a print job) ends the program loaded next.
  handoff::PutNumber(out, quitRequested ? 1 : 0);
  return out;
}

void LoadState(const std::string& state) {
  std::string_view in = state;
  double have = 0, x = 0, y = 0;
  if (!handoff::GetNumber(in, have) || !handoff::GetNumber(in, x) || !handoff::GetNumber(in, y)) return;
  s.havePosition = have != 0 && std::abs(x) < 100000 && std::abs(y) < 100000;
  s.windowX = static_cast<int>(x);
  s.windowY = static_cast<int>(y);
  double closing = 0;
  if (handoff::GetNumber(in, closing) && closing != 0) quitRequested = true;
}

const Ops kOps = {"sdl",        Start,          Shutdown,    OpenDisplay,        ShowFrame, KeepUp, NextKey,
                  Idle,         PointerVisible, Pointer,     MovePointer,        Buttons,   MousePresent,
                  Seconds,      Pause,          Beep,        sdl::BeginBlocking, sdl::EndBlocking,
                  SaveState,    LoadState};

}  // namespace

const Ops& SdlOps() { return kOps; }

}  // namespace backend
