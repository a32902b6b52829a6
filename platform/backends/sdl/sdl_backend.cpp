// The SDL2 backend: one window showing the adapter's frame; the host
// keyboard, mouse and clock. Before a window is open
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
#include "platform/backends/sdl/sdl_internal.h"
#include "platform/input/input.h"
#include "platform/input/terminal_keys.h"
#include "platform/loader/state_handoff.h"

namespace backend {
namespace sdl {
namespace {

// The program's polling, as the waits see it.
struct Polling {
  int emptyPolls = 0;
  double waitingSince = 0;  // monotonic time of the first empty poll in a row
  bool clockRead = false;   // the program read the clock since its last empty poll
  bool mouse = true;        // a mouse driver is present
};

Polling polling;

}  // namespace

bool Waiting(double& since) {
  since = polling.waitingSince;
  return polling.emptyPolls > 0;
}

}  // namespace sdl

namespace {

using sdl::polling;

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

void Start() {
  sdl::ForgetKeys();
  polling.emptyPolls = 0;
  const char* mouse = std::getenv("SCALEPAD_MOUSE");
  polling.mouse = !(mouse && std::string(mouse) == "none");
}

void Shutdown() {
  sdl::StopWorker();
  sdl::CloseBell();
  sdl::StopVideo();
  terminal_keys::Restore();
}

// The window itself opens at the first frame that is shown.
bool OpenDisplay() {
  if (sdl::WindowWanted()) return true;
  if (!sdl::WantWindow()) return false;
  terminal_keys::Restore();
  return true;
}

void ShowFrame() {
  if (!sdl::WindowWanted()) return;
  sdl::Pump();
  sdl::Refresh();
}

void KeepUp() {
  if (sdl::WindowOpen() && sdl::SinceRefresh() >= kKeepUpSeconds) {
    sdl::Pump();
    sdl::Refresh();
  }
}

bool NextKey(std::string& key) {
  if (sdl::WindowWanted()) {
    sdl::Pump();
    sdl::Refresh();
  } else if (sdl::TakeKey(key) || terminal_keys::Next(key)) {
    polling.emptyPolls = 0;
    return true;
  }
  if (!sdl::TakeKey(key)) return false;
  polling.emptyPolls = 0;
  return true;
}

// How long an empty poll may sleep, in milliseconds.
int WaitLimit() {
  double limit = polling.clockRead ? kClockLoopWait : kLongestWait;
  limit = std::min(limit, sdl::NextBlinkChange());
  if (sdl::DarkPending())
    limit = std::min(limit, std::max(0.0, polling.waitingSince + sdl::kDarkAfterSeconds - sdl::Monotonic()));
  return static_cast<int>(limit * 1000) + 1;
}

void Idle() {
  // A key the window gave since the last empty poll (taken from its queue
  // while the buttons were read) waits for the program's next key poll: no
  // sleep before it. Once only, so a loop that reads no keys still sleeps.
  if (sdl::TakeKeyArrival()) return;
  if (polling.emptyPolls++ == 0) polling.waitingSince = sdl::Monotonic();
  sdl::Refresh();
  if (polling.emptyPolls <= kBusyPolls) return;
  int ms = WaitLimit();
  if (sdl::WindowWanted()) SDL_WaitEventTimeout(nullptr, ms);
  else terminal_keys::Wait(ms);
  polling.clockRead = false;
}

void PointerVisible(bool visible) { sdl::PointerShown(visible); }

void Pointer(int& x, int& y) {
  x = y = 0;
  if (sdl::WindowOpen()) sdl::Pump();
  if (sdl::HeldPointer(x, y) || !sdl::WindowOpen()) return;
  int windowX = 0, windowY = 0;
  SDL_GetMouseState(&windowX, &windowY);
  sdl::PictureFromWindow(windowX, windowY, x, y);
}

// The host pointer is the user's and moves only by the user's hand: a
// position the program sets (the menu follows its keys with it) is the
// program's own until the host pointer moves or clicks in the window.
void MovePointer(int x, int y) { sdl::HoldPointer(x, y); }

int Buttons() {
  if (!sdl::WindowOpen()) return 0;
  sdl::Pump();
  sdl::Refresh();
  return sdl::TakeButtons();
}

bool MousePresent() { return polling.mouse; }

double Seconds() {
  polling.clockRead = true;
  return timer::HostTimeOfDay();
}

void Pause(double seconds) {
  double end = sdl::Monotonic() + seconds;
  while (true) {
    if (sdl::WindowWanted()) {
      sdl::Pump();
      sdl::Refresh();
    }
    double left = end - sdl::Monotonic();
    if (left <= 0) break;
    int ms = static_cast<int>(std::min(left, sdl::NextBlinkChange()) * 1000.0) + 1;
    if (sdl::WindowWanted()) SDL_WaitEventTimeout(nullptr, ms);
    else SDL_Delay(static_cast<Uint32>(ms));
  }
}

void Beep() { sdl::Bell(); }

std::string SaveState() {
  const windowstate::Place place = sdl::CurrentPlace();
  std::string out;
  handoff::PutNumber(out, place.known ? 1 : 0);
  handoff::PutNumber(out, place.x);
  handoff::PutNumber(out, place.y);
  // A close asked for during long work (a print job) ends the program loaded next.
  handoff::PutNumber(out, quitRequested ? 1 : 0);
  handoff::PutNumber(out, place.width);
  handoff::PutNumber(out, place.height);
  handoff::PutNumber(out, (place.maximized ? 1 : 0) | (place.fullscreen ? 2 : 0));
  return out;
}

void LoadState(const std::string& saved) {
  std::string_view in = saved;
  double have = 0, x = 0, y = 0;
  if (!handoff::GetNumber(in, have) || !handoff::GetNumber(in, x) || !handoff::GetNumber(in, y)) return;
  double closing = 0;
  if (handoff::GetNumber(in, closing) && closing != 0) quitRequested = true;
  double width = 0, height = 0, states = 0;
  if (have == 0 || !handoff::GetNumber(in, width) || !handoff::GetNumber(in, height) ||
      !handoff::GetNumber(in, states))
    return;
  for (double v : {x, y, width, height, states})
    if (!(std::abs(v) < 100000)) return;
  // The same checks as the state file's.
  windowstate::Place place = windowstate::FromText(
      windowstate::Text({true, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                         static_cast<int>(height), (static_cast<int>(states) & 1) != 0,
                         (static_cast<int>(states) & 2) != 0}));
  if (!place.known) return;
  sdl::HandOverPlace(place);
}

const Ops kOps = {
    .name = "sdl",
    .start = Start,
    .shutdown = Shutdown,
    .openDisplay = OpenDisplay,
    .showFrame = ShowFrame,
    .keepUp = KeepUp,
    .nextKey = NextKey,
    .idle = Idle,
    .pointerVisible = PointerVisible,
    .pointer = Pointer,
    .movePointer = MovePointer,
    .buttons = Buttons,
    .mousePresent = MousePresent,
    .seconds = Seconds,
    .pause = Pause,
    .beep = Beep,
    .runBlocking = sdl::RunBlocking,
    .saveState = SaveState,
    .loadState = LoadState,
};

}  // namespace

const Ops& SdlOps() { return kOps; }

}  // namespace backend
