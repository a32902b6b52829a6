// Forwards the backend services to the backend chosen at start-up. Before
// host::Start has chosen one (unit tests of other services), the headless
// backend answers.
#include "platform/backend.h"
#include "platform/backend_select.h"

namespace backend {
namespace {
const Ops* active = nullptr;
bool started = false;
}  // namespace

bool quitRequested = false;

const Ops& Active() {
  if (!active) active = &HeadlessOps();
  if (!started) {
    started = true;
    active->start();
  }
  return *active;
}

void Use(const Ops& ops) {
  active = &ops;
  started = false;
  Active();
}

void Shutdown() {
  if (active && started) active->shutdown();
  started = false;
}

bool OpenDisplay() { return Active().openDisplay(); }
void ShowFrame() { Active().showFrame(); }
void KeepUp() { Active().keepUp(); }
bool NextKey(std::string& key) { return Active().nextKey(key); }
void Idle() { Active().idle(); }
void PointerVisible(bool visible) { Active().pointerVisible(visible); }
void Pointer(int& x, int& y) { Active().pointer(x, y); }
void MovePointer(int x, int y) { Active().movePointer(x, y); }
int Buttons() { return Active().buttons(); }
bool MousePresent() { return Active().mousePresent(); }
double Seconds() { return Active().seconds(); }
void Pause(double seconds) { Active().pause(seconds); }
void Beep() { Active().beep(); }
// Also called by exit handlers, after the backend was shut down: never starts one.
void RunBlocking(const std::function<void()>& job) {
  if (active && started) active->runBlocking(job);
  else job();
}
std::string SaveState() { return Active().saveState(); }
void LoadState(const std::string& state) { Active().loadState(state); }

}  // namespace backend
