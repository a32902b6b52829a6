// Keyboard polling, the key waits and the mouse driver services.
#include "screen/keyboard_mouse.h"

#include <array>

#include "platform/dos_files.h"
#include "platform/input.h"

namespace {

// Standard PC keyboard scan codes of the letters A..Z.
constexpr std::array<unsigned char, 26> kAltLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

int AltLetterScanCode(char upperLetter) {
  if (upperLetter < 'A' || upperLetter > 'Z') return 0;
  return kAltLetterScanCodes[upperLetter - 'A'];
}

std::string AltKey(char upperLetter) {
  std::string k(2, '\0');
  k[1] = static_cast<char>(AltLetterScanCode(upperLetter));
  return k;
}

std::string PollKey() { return input::PollKey(); }

void FlushKeys() {
  while (!PollKey().empty()) {
  }
}

void WaitKey(std::string& result) {
  FlushKeys();
  do {
    result = PollKey();
  } while (result.empty());
}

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

void DetectMouse() {
  if (mousePresent == 1) return;
  mousePresent = input::MouseReset() ? 1 : 0;
}

void ShowMousePointer() { input::ShowPointer(); }
void HideMousePointer() { input::HidePointer(); }
void GetMousePosition(int& x, int& y) { input::GetPointer(x, y); }
void GetMouseButtons(int& state) { state = input::ButtonsDown(); }
void SetMousePosition(int x, int y) { input::SetPointer(x, y); }

int CurrentDrive() { return dos::CurrentDrive(); }

std::string UpperKey(const std::string& k) {
  if (k.size() != 1) return k;
  std::string upper = k;
  if (upper[0] >= 'a' && upper[0] <= 'z') upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
  return upper;
}
