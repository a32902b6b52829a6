// The headless backend: no window, input from a script, a virtual clock.
//
// Script events reach the program one at a time and only when it waits for
// input with nothing waiting: an event is delivered on a key poll that
// follows a few empty key polls in a row (or on a button read that follows a
// single empty poll), so loops that discard typed-ahead keys — even two or
// three of them back to back — never eat a scripted key: each stops at its
// first empty poll, while a loop that waits goes on polling.
// `snapshot` and `wait` take effect at such a moment too, so a snapshot shows
// the finished screen the program waits on.
//
// The virtual clock starts at 12:00:00 and moves only when the program
// pauses (by the pause), polls without getting anything (1 ms a poll) or
// reads the clock again with nothing else in between (1 ms a read, so a loop
// that only watches the clock still sees time pass).
//
// With SCALEPAD_BELLS=file, each bell appends a line "bell HH:MM:SS.mmm"
// (the virtual time) to that file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend_select.h"
#include "platform/control.h"
#include "platform/backends/headless/script.h"
#include "platform/video/snapshot.h"
#include "platform/loader/state_handoff.h"

namespace backend {
namespace {

constexpr double kStartClock = 12 * 3600.0;
constexpr double kPollTick = 0.001;
// Empty polls in a row that tell a wait from a flush of the keyboard.
constexpr int kEmptyPollsBeforeInput = 4;
// Key polls after which a click that no loop reads the buttons for is dropped.
constexpr int kUnreadClickLimit = 1000;

enum class ClickPhase { None, Released, Held };

struct Headless {
  std::string scriptPath;
  std::vector<script::Event> events;
  size_t next = 0;
  std::deque<std::string> keys;
  double clock = kStartClock;
  bool clockReadLast = false;
  int emptyKeyPolls = 0;         // key polls that came back empty since the last delivery
  int emptyPolls = 0;            // polls of any kind that came back empty since then
  double waitUntil = -1;
  int x = 320, y = 240;
  int held = 0;                  // buttons held by `down`
  int clickButtons = 0;
  ClickPhase click = ClickPhase::None;
  int keyPollsDuringClick = 0;
  bool mouse = true;
  std::string snapshots;
  std::string bells;
};

Headless headless;

void LoadScript(const std::string& path) {
  headless.scriptPath = path;
  headless.events.clear();
  headless.next = 0;
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "SCALEPAD_INPUT: cannot read the script %s\n", path.c_str());
    std::exit(2);
  }
  std::stringstream text;
  text << in.rdbuf();
  int line = 0;
  std::string error;
  if (!script::Parse(text.str(), headless.events, line, error)) {
    std::fprintf(stderr, "SCALEPAD_INPUT: %s line %d: %s\n", path.c_str(), line, error.c_str());
    std::exit(2);
  }
}

void Start() {
  headless = Headless();
  const char* mouse = std::getenv("SCALEPAD_MOUSE");
  headless.mouse = !(mouse && std::string(mouse) == "none");
  const char* snapshots = std::getenv("SCALEPAD_SNAPSHOTS");
  headless.snapshots = snapshots ? snapshots : "";
  const char* bells = std::getenv("SCALEPAD_BELLS");
  headless.bells = bells ? bells : "";
  const char* input = std::getenv("SCALEPAD_INPUT");
  LoadScript(input ? input : "");
}

void Snapshot(const std::string& name) {
  if (headless.snapshots.empty()) return;
  if (!WriteSnapshot(headless.snapshots + "/" + name))
    std::fprintf(stderr, "snapshot %s: cannot write it into %s\n", name.c_str(), headless.snapshots.c_str());
}

void Delivered() {
  headless.emptyKeyPolls = 0;
  headless.emptyPolls = 0;
}

bool IsMouseEvent(const script::Event& e) {
  return e.kind == script::EventKind::Click || e.kind == script::EventKind::Move ||
         e.kind == script::EventKind::Down || e.kind == script::EventKind::Up;
}

// The program asks for input with nothing waiting: carry out the script up
// to and including its next input event. `keyPoll` tells whether the asking
// was a key poll (key events are only handed to key polls).
void Advance(bool keyPoll) {
  if (headless.click != ClickPhase::None) return;
  while (true) {
    if (headless.waitUntil >= 0) {
      if (headless.clock < headless.waitUntil) return;
      headless.waitUntil = -1;
    }
    if (headless.next >= headless.events.size()) {
      std::fprintf(stderr, "SCALEPAD_INPUT: the script is used up while the program waits for input\n");
      control::EndProgram(3);
    }
    const script::Event& e = headless.events[headless.next];
    if (e.kind == script::EventKind::Snapshot) {
      ++headless.next;
      Snapshot(e.name);
      continue;
    }
    if (e.kind == script::EventKind::Wait) {
      ++headless.next;
      headless.waitUntil = headless.clock + e.seconds;
      continue;
    }
    if (IsMouseEvent(e) && !headless.mouse) {  // no driver: the mouse does nothing
      ++headless.next;
      continue;
    }
    if (e.kind == script::EventKind::Key && !keyPoll) return;
    ++headless.next;
    Delivered();
    switch (e.kind) {
      case script::EventKind::Key:
      case script::EventKind::Ahead:
        headless.keys.insert(headless.keys.end(), e.keys.begin(), e.keys.end());
        break;
      case script::EventKind::Click:
        headless.x = e.x;
        headless.y = e.y;
        headless.clickButtons = e.buttons;
        headless.click = ClickPhase::Released;
        headless.keyPollsDuringClick = 0;
        break;
      case script::EventKind::Move:
        headless.x = e.x;
        headless.y = e.y;
        break;
      case script::EventKind::Down:
        headless.held |= e.buttons;
        break;
      case script::EventKind::Up:
        headless.held &= ~e.buttons;
        break;
      default:
        break;
    }
    return;
  }
}

void Shutdown() {}
bool OpenDisplay() { return true; }

bool NextKey(std::string& key) {
  headless.clockReadLast = false;
  if (headless.keys.empty() && headless.click != ClickPhase::None && ++headless.keyPollsDuringClick > kUnreadClickLimit)
    headless.click = ClickPhase::None;
  if (headless.keys.empty() && headless.emptyKeyPolls >= kEmptyPollsBeforeInput) Advance(true);
  if (!headless.keys.empty()) {
    key = headless.keys.front();
    headless.keys.pop_front();
    Delivered();
    return true;
  }
  ++headless.emptyKeyPolls;
  ++headless.emptyPolls;
  return false;
}

void Idle() {
  headless.clock += kPollTick;
  headless.clockReadLast = false;
}

int Buttons() {
  headless.clockReadLast = false;
  if (!headless.mouse) return 0;
  // Only keys are ever discarded, so a mouse event may come at the first empty poll.
  if (headless.click == ClickPhase::None && headless.emptyPolls >= 1) Advance(false);
  switch (headless.click) {
    case ClickPhase::Released:
      headless.click = ClickPhase::Held;
      return headless.held;
    case ClickPhase::Held:
      headless.click = ClickPhase::None;
      Delivered();
      return headless.held | headless.clickButtons;
    case ClickPhase::None:
      break;
  }
  ++headless.emptyPolls;
  return headless.held;
}

void PointerVisible(bool) {}
void Pointer(int& x, int& y) {
  x = headless.x;
  y = headless.y;
}
void MovePointer(int x, int y) {
  headless.x = x;
  headless.y = y;
}
bool MousePresent() { return headless.mouse; }

double Seconds() {
  if (headless.clockReadLast) headless.clock += kPollTick;
  headless.clockReadLast = true;
  return std::fmod(headless.clock, 86400.0);
}

void Pause(double seconds) {
  headless.clockReadLast = false;
  if (seconds > 0 && std::isfinite(seconds)) headless.clock += seconds;
}

void Beep() {
  if (headless.bells.empty()) return;
  std::FILE* log = std::fopen(headless.bells.c_str(), "a");
  if (!log) {
    std::fprintf(stderr, "SCALEPAD_BELLS: cannot write %s\n", headless.bells.c_str());
    return;
  }
  long ms = std::lround(std::fmod(headless.clock, 86400.0) * 1000);
  std::fprintf(log, "bell %02ld:%02ld:%02ld.%03ld\n", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  std::fclose(log);
}

void NoOp() {}

std::string SaveState() {
  std::string out;
  handoff::PutField(out, headless.scriptPath);
  handoff::PutNumber(out, static_cast<double>(headless.next));
  handoff::PutNumber(out, headless.clock);
  handoff::PutNumber(out, headless.waitUntil);
  handoff::PutNumber(out, headless.x);
  handoff::PutNumber(out, headless.y);
  handoff::PutNumber(out, headless.held);
  handoff::PutNumber(out, static_cast<double>(headless.keys.size()));
  for (const std::string& k : headless.keys) handoff::PutField(out, k);
  return out;
}

void LoadState(const std::string& saved) {
  std::string_view in = saved;
  std::string path;
  double next, clock, waitUntil, x, y, held, count;
  if (!handoff::GetField(in, path) || !handoff::GetNumber(in, next) || !handoff::GetNumber(in, clock) ||
      !handoff::GetNumber(in, waitUntil) || !handoff::GetNumber(in, x) || !handoff::GetNumber(in, y) ||
      !handoff::GetNumber(in, held) || !handoff::GetNumber(in, count) || count < 0 || count > 4096) {
    std::fprintf(stderr, "hand-off: the headless state is malformed; starting afresh\n");
    return;
  }
  std::deque<std::string> keys;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    std::string k;
    if (!handoff::GetField(in, k)) return;
    keys.push_back(k);
  }
  if (path != headless.scriptPath) LoadScript(path);
  if (next < 0 || next > static_cast<double>(headless.events.size())) next = static_cast<double>(headless.events.size());
  headless.next = static_cast<size_t>(next);
  headless.clock = clock;
  headless.waitUntil = waitUntil;
  headless.x = static_cast<int>(x);
  headless.y = static_cast<int>(y);
  headless.held = static_cast<int>(held) & 7;
  headless.keys = std::move(keys);
}

const Ops kOps = {
    .name = "headless",
    .start = Start,
    .shutdown = Shutdown,
    .openDisplay = OpenDisplay,
    .showFrame = NoOp,
    .keepUp = NoOp,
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
    .runBlocking = RunInPlace,
    .saveState = SaveState,
    .loadState = LoadState,
};

}  // namespace

const Ops& HeadlessOps() { return kOps; }

}  // namespace backend
