// The panel that waits for any key.
#include <string>

#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

void PressAnyKeyPanel(int row, const std::string& text) {
  SetMessageLines({text});
  boxRow = row;
  ShowPanelBox();
  DisplayOn();
  WaitKeyOrClick();
}
