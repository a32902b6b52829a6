// Keyboard polling, the key waits and the mouse driver services.
#include "screen/keyboard_mouse.h"

#include "platform/input/input.h"

int AltLetterScanCode(char upperLetter) { return keys::LetterScanCode(upperLetter); }

std::string AltKey(char upperLetter) { return keys::AltLetter(upperLetter); }

std::string PollKey() { return input::PollKey(); }

void FlushKeys() {
  while (!PollKey().empty()) {
  }
}

void WaitKey(std::string& result) { result = input::WaitKey(); }

void WaitKeyOrClick() {
  // A button already down when the wait starts must be released first, so
  // the click that closed the last screen does not also close this one.
  int clickLatch = 1;
  key.clear();
  while (key.empty()) {
    key = PollKey();
    if (mousePresent == 1) {
      int state = 0;
      GetMouseButtons(state);
      if (state != 0 && clickLatch == 0) key = kEnter;
      if (state == 0) clickLatch = 0;
    }
  }
}

std::string WaitYesNo(const std::function<void()>& otherKey) {
  for (;;) {
    WaitKey(key);
    const std::string answer = UpperKey(key);
    if (answer == "Y" || answer == "N") return answer;
    if (otherKey) otherKey();
  }
}

void DetectMouse() {
  if (mousePresent == 1) return;
  mousePresent = input::MouseReset() ? 1 : 0;
}

void ShowMousePointer() { input::ShowPointer(); }
void HideMousePointer() { input::HidePointer(); }
void GetMousePosition(int& x, int& y) { input::GetPointer(x, y); }
void GetMouseButtons(int& state) { state = input::ButtonsDown(); }
void SetMousePosition(int x, int y) { input::SetPointer(x, y); }

std::string UpperKey(const std::string& k) {
  if (k.size() != 1) return k;
  std::string upper = k;
  if (upper[0] >= 'a' && upper[0] <= 'z') upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
  return upper;
}
