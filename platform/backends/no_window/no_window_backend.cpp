// The backend that runs when the window module cannot be loaded: no display
// can be shown (the program then says so in the terminal), keys come from
// the terminal as single presses without echo, and the clock is the host's.
#include <time.h>

#include <cerrno>
#include <string>

#include "platform/backend_select.h"
#include "platform/input/input.h"
#include "platform/input/terminal_keys.h"

namespace backend {
namespace {

void Start() {}
void Shutdown() { terminal_keys::Restore(); }
bool OpenDisplay() { return false; }
void Nothing() {}

// Waits for the terminal, never long: a clock-driven loop keeps its pace.
void Idle() { terminal_keys::Wait(10); }

void PointerVisible(bool) {}
void Pointer(int& x, int& y) { x = y = 0; }
void MovePointer(int, int) {}
int Buttons() { return 0; }
bool MousePresent() { return false; }

void Pause(double seconds) {
  if (!(seconds > 0)) return;
  timespec wait{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

std::string SaveState() { return ""; }
void LoadState(const std::string&) {}

const Ops kOps = {
    .name = "no-window",
    .start = Start,
    .shutdown = Shutdown,
    .openDisplay = OpenDisplay,
    .showFrame = Nothing,
    .keepUp = Nothing,
    .nextKey = terminal_keys::Next,
    .idle = Idle,
    .pointerVisible = PointerVisible,
    .pointer = Pointer,
    .movePointer = MovePointer,
    .buttons = Buttons,
    .mousePresent = MousePresent,
    .seconds = timer::HostTimeOfDay,
    .pause = Pause,
    .beep = Nothing,
    .runBlocking = RunInPlace,
    .saveState = SaveState,
    .loadState = LoadState,
};

}  // namespace

const Ops& NoWindowOps() { return kOps; }

}  // namespace backend
