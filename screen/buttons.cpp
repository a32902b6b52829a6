// The pressed and released looks of a push button, and the label nudge.
#include <string_view>

#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// The four bevel bands and their corner steps; `lowRight` colours the bottom
// and right bands, `highLeft` the top and left ones and the steps.
void DrawButtonBevel(int x, int y, int w, int lowRight, int highLeft) {
  vga::FillRectangle(x - 4, y + 37, x + w + 4, y + 40, lowRight);
  vga::FillRectangle(x + w + 1, y + 1, x + w + 4, y + 38, lowRight);
  vga::FillRectangle(x - 4, y, x - 1, y + 36, highLeft);
  vga::FillRectangle(x, y, x + w, y + 3, highLeft);
  vga::Line(x - 4, y + 37, x - 1, y + 37, highLeft);
  vga::Line(x - 4, y + 38, x - 2, y + 38, highLeft);
  vga::Line(x - 4, y + 39, x - 3, y + 39, highLeft);
  vga::PutPixel(x - 4, y + 40, highLeft);
  vga::Line(x + w + 1, y, x + w + 1, y + 3, highLeft);
  vga::Line(x + w + 2, y, x + w + 2, y + 2, highLeft);
  vga::Line(x + w + 3, y, x + w + 3, y + 1, highLeft);
  vga::PutPixel(x + w + 4, y, highLeft);
}

// Pressed, the face moves 2 pixels down and right under a bevel lit from
// below; released, it moves back under a bevel lit from above.
void DrawButtonState(int row, int column, std::string_view label, int lowRight, int highLeft,
                     bool pressed) {
  const int x = 8 * (column - 1);
  const int y = 16 * row - 12;
  const int w = 8 * static_cast<int>(label.size()) + 32;
  HideMousePointer();
  DrawButtonBevel(x, y, w, lowRight, highLeft);
  if (pressed)
    vga::CopyRectangle(x + 6, y + 11, x + w - 8, y + 27, x + 8, y + 13);
  else
    vga::CopyRectangle(x + 8, y + 13, x + w - 8, y + 31, x + 6, y + 11);
  ShowMousePointer();
  timer::Pause(pressed ? 0.2 : 0.1);
}

}  // namespace

void PressButton(int row, int column, std::string_view label, int dark, int light) {
  DrawButtonState(row, column, label, light, dark, true);
}

void ReleaseButton(int row, int column, std::string_view label, int dark, int light) {
  DrawButtonState(row, column, label, dark, light, false);
}

void NudgeLabel(int row, int column, std::string_view label) {
  const int x = 8 * (column + 2);
  const int y = 16 * (row - 1) - 12;
  const int w = 8 * static_cast<int>(label.size()) + 8;
  HideMousePointer();
  vga::CopyRectangle(x + 6, y + 11, x + w, y + 27, x + 2, y + 11);
  ShowMousePointer();
}
