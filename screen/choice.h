// The button-choice loop shared by every screen that offers push buttons.
#pragma once

#include <span>

#include "screen/panels.h"

// One button: the upper-case key that chooses it, where PressButton draws it,
// and the strict mouse bounds of a click on it.
struct ChoiceButton {
  const char* choice;
  const char* label;
  int row, column;
  int hitX1, hitX2, hitY1, hitY2;
};

// A screen's buttons, the hint shown on row 30 after any other key or a click
// beside the buttons, and the bevel colours of the press.
struct ChoiceLayout {
  std::span<const ChoiceButton> buttons;
  const char* hint;
  int hintColumn;
  bool letterEMeansEsc;  // "E" chooses the Esc button
  int pressDark, pressLight;
};

// Draws a button's raised panel, one row below the row it is pressed at.
void ShowChoiceButton(const ChoiceButton& button, PanelParameters& panel, MessageLines& lines);

// Waits for a button's key or a click on a button, presses and releases it,
// hides the pointer and returns the button's index. The caller has drawn the
// buttons and shown the pointer.
int ChooseButton(const ChoiceLayout& layout);
