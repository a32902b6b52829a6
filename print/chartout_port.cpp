// The port screen: which port the printer is attached to.
#include <string>

#include "platform/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const char* const kLabels[] = {" 1 ", " 2 ", " 3 ", " 4 ", " 5 ", "Esc"};

int ButtonRow(int index) { return 6 + 3 * index; }

void DrawPortScreen() {
  InitGraphicsScreen();
  SetPanelPalette();
  SetPanelColours();
  vga::FillRectangle(0, 0, 639, 479, 3);
  frameWidth = 0;
  for (int i = 1; i <= 20; ++i) messageLines[i] = " ";
  messageLines[1] = "How is your printer connected to your printer?";
  messageLines[4] = "           to parallel port #1";
  messageLines[7] = "           to parallel port #2";
  messageLines[10] = "           to parallel port #3";
  messageLines[13] = "           to serial port #1";
  messageLines[16] = "           to serial port #2";
  messageLines[19] = "           exit to the beginning menu without printing";
  boxRow = 4;
  ShowTextBox();
  for (int i = 0; i < 6; ++i) {
    boxRow = ButtonRow(i) + 1;
    boxColumn = 15;
    edgeColour = 0;
    frameWidth = 0;
    messageLines[1] = kLabels[i];
    ShowPanelBox();
  }
  SetPanelColours();
  messageLines[1] = "Note:  most printers are connected to parallel port #1";
  boxRow = 27;
  ShowTextBox();
  for (int y : {110, 158, 206, 254, 302}) vga::Line(135, y, 143, y, 2);
  vga::Line(127, 350, 151, 350, 2);
  DisplayOn();
  ShowMousePointer();
}

// "1".."5" or Esc.
std::string PortChoice() {
  const std::string hint = " click on a button or press \"1\" - \"5\" or \"Esc\" ";
  while (true) {
    std::string k = UpperKey(PollKey());
    if (k == "E") k = kEsc;
    bool valid = k == kEsc || (k.size() == 1 && k[0] >= '1' && k[0] <= '5');
    bool invalid = !k.empty() && !valid;
    if (mousePresent) {
      int buttons = 0;
      GetMouseButtons(buttons);
      if (buttons != 0) {
        int x = 0, y = 0;
        GetMousePosition(x, y);
        invalid = true;
        if (x > 107 && x < 173) {
          const char* keys[] = {"1", "2", "3", "4", "5"};
          for (int i = 0; i < 6; ++i) {
            int low = 83 + 48 * i, high = 125 + 48 * i;
            if (y > low && y < high) {
              k = i < 5 ? keys[i] : kEsc;
              invalid = false;
              valid = true;
            }
          }
        }
      }
    }
    if (invalid) {
      PutTextAt(18, 30, hint, 4, 1);
      continue;
    }
    if (valid) return k;
  }
}

}  // namespace

void ChoosePort() {
  DrawPortScreen();
  std::string choice = PortChoice();
  int index = choice == kEsc ? 5 : choice[0] - '1';
  PressButton(ButtonRow(index), 15, kLabels[index], darkColour, lightColour);
  ReleaseButton(ButtonRow(index), 15, kLabels[index], darkColour, lightColour);
  HideMousePointer();
  portCode = index + 1;
}
