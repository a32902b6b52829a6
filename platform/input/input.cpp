// The keyboard buffer and the mouse driver (int 33h) over the active backend.
#include "platform/input/input.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/control.h"
#include "platform/host.h"

namespace input {
namespace {
// The driver's show/hide counter: the pointer shows while it is 0; a reset
// hides it (-1).
int pointerLevel = -1;
bool closeHeld = false;
bool closeDelivered = false;
int emptyWhileClosing = 0;
}  // namespace

// A closed window ends the program at the next poll, where nothing is half
// written.
void EndIfCloseRequested() {
  if (host::QuitRequested() && !closeHeld) control::EndProgram(0);
}

void HoldClose(bool hold) {
  closeHeld = hold;
  EndIfCloseRequested();
}

bool CloseRequested() { return host::QuitRequested(); }

std::string PollKey() {
  EndIfCloseRequested();
  std::string key;
  if (backend::NextKey(key)) return key;
  if (host::QuitRequested() && !closeDelivered) {
    // A discarding loop stops at its first empty poll; a waiting one polls again.
    if (++emptyWhileClosing >= 2) {
      closeDelivered = true;
      return kCloseKey;
    }
    return "";
  }
  backend::Idle();
  return "";
}

std::string WaitKey() {
  while (!PollKey().empty()) {
  }
  std::string key;
  do {
    key = PollKey();
  } while (key.empty());
  return key;
}

bool MouseReset() {
  if (!backend::MousePresent()) return false;
  pointerLevel = -1;
  backend::PointerVisible(false);
  return true;
}

void ShowPointer() {
  if (!backend::MousePresent() || pointerLevel >= 0) return;
  if (++pointerLevel == 0) backend::PointerVisible(true);
}

void HidePointer() {
  if (!backend::MousePresent()) return;
  if (pointerLevel-- == 0) backend::PointerVisible(false);
}

void GetPointer(int& x, int& y) {
  x = y = 0;
  if (!backend::MousePresent()) return;
  backend::Pointer(x, y);
  x = std::clamp(x, 0, 639);
  y = std::clamp(y, 0, 479);
}

int ButtonsDown() {
  EndIfCloseRequested();
  if (!backend::MousePresent()) return 0;
  int buttons = backend::Buttons() & 7;
  backend::Idle();
  return buttons;
}

void SetPointer(int x, int y) {
  if (!backend::MousePresent()) return;
  backend::MovePointer(std::clamp(x, 0, 639), std::clamp(y, 0, 479));
}

}  // namespace input
