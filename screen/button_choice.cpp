// The button-choice loop: keys and clicks until one names a button.
#include <string>

#include "screen/choice.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// The key typed, or " " for a click that misses every button, or "" when
// nothing happened.
std::string NextChoice(const ChoiceLayout& layout) {
  std::string choice = UpperKey(PollKey());
  if (layout.letterEMeansEsc && choice == "E") choice = kEsc;
  if (mousePresent == 1) {
    int state = 0;
    GetMouseButtons(state);
    if (state != 0) {
      int x = 0, y = 0;
      GetMousePosition(x, y);
      // A click replaces a key polled in the same pass. The blank stays when no button is hit and,
      // unlike "", makes ChooseButton show the hint.
      choice = " ";
      for (const ChoiceButton& b : layout.buttons)
        if (x > b.hitX1 && x < b.hitX2 && y > b.hitY1 && y < b.hitY2) choice = b.choice;
    }
  }
  return choice;
}

}  // namespace

void ShowChoiceButton(const ChoiceButton& button, PanelParameters& panel, MessageLines& lines) {
  panel.boxRow = button.row + 1;
  panel.boxColumn = button.column;
  lines[1] = button.label;
  ShowPanelBox(panel, lines);
}

// Polls without a pause until a choice matches a button, and returns its index in the layout's
// order. With no buttons it would never return.
int ChooseButton(const ChoiceLayout& layout) {
  const int count = static_cast<int>(layout.buttons.size());
  int chosen = -1;
  while (chosen < 0) {
    const std::string choice = NextChoice(layout);
    // Nothing happened, so poll again without showing the hint.
    if (choice.empty()) continue;
    for (int i = 0; i < count; ++i)
      if (choice == layout.buttons[i].choice) chosen = i;
    if (chosen < 0) ShowHint(layout.hintColumn, layout.hint);
  }
  const ChoiceButton& b = layout.buttons[chosen];
  // Pressing shifts the button's face by 2 pixels and releasing copies it back from there, so the
  // two calls must keep this order and the same position and label.
  PressButton(b.row, b.column, b.label, layout.pressDark, layout.pressLight);
  ReleaseButton(b.row, b.column, b.label, layout.pressDark, layout.pressLight);
  HideMousePointer();
  return chosen;
}
