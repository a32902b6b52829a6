// The confirmation dialog: the stored driver and port, Yes / No / Esc.
#include <string>

#include "platform/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const char kQuote = '"';

void DrawButton(int row, const std::string& label) {
  boxRow = row + 1;
  boxColumn = 26;
  edgeColour = 0;
  frameWidth = 0;
  messageLines[1] = label;
  ShowPanelBox();
}

void DrawConfirmation() {
  vga::FillRectangle(0, 0, 639, 479, 3);
  SetPanelColours();
  frameWidth = 0;
  messageLines[1] = "The installed printer driver is:  " + std::string(1, kQuote) + driverFile + kQuote;
  messageLines[2] = "The selected printer port is:  " + std::string(1, kQuote) + PortName(portCode) + kQuote;
  boxRow = 7;
  ShowTextBox();
  const char* lines[] = {"Is this correct?", " ", " ", "             this is correct", " ", " ",
                         "             this is not correct", " ", " ", "             exit without printing  ",
                         " "};
  for (int i = 0; i < 11; ++i) messageLines[i + 1] = lines[i];
  boxRow = 15;
  ShowTextBox();

  vga::SetPalette(4, 63);
  vga::SetPalette(5, 48);
  textColour = 0;
  lightColour = 4;
  darkColour = 5;
  DrawButton(17, "Yes");
  DrawButton(20, " No");
  DrawButton(23, "Esc");
  vga::Line(216, 286, 223, 286, 2);
  vga::Line(224, 334, 231, 334, 2);
  vga::Line(216, 382, 223, 382, 2);
  NudgeLabel(23, 26, "Esc");
  SetPanelColours();
  DisplayOn();
  ShowMousePointer();
}

// "Y", "N" or Esc, from the keyboard or a click on a button.
std::string ConfirmationChoice() {
  const std::string hint = " click on a button or press \"Y\", \"N\", or \"Esc\" ";
  while (true) {
    std::string k = UpperKey(PollKey());
    if (k == "E") k = kEsc;
    bool invalid = !k.empty() && k != "Y" && k != "N" && k != kEsc;
    if (mousePresent) {
      int buttons = 0;
      GetMouseButtons(buttons);
      if (buttons != 0) {
        int x = 0, y = 0;
        GetMousePosition(x, y);
        invalid = true;
        if (x > 195 && x < 260) {
          if (y > 257 && y < 301) k = "Y", invalid = false;
          else if (y > 307 && y < 349) k = "N", invalid = false;
          else if (y > 355 && y < 397) k = kEsc, invalid = false;
        }
      }
    }
    if (invalid) {
      PutTextAt(17, 30, hint, 4, 1);
      continue;
    }
    if (k == "Y" || k == "N" || k == kEsc) return k;
  }
}

}  // namespace

void ConfirmationDialog() {
  while (true) {
    if (portCode == kPortExit) RestartMainProgram(sampleFlag);
    DrawConfirmation();
    std::string choice = ConfirmationChoice();
    int row = choice == "Y" ? 17 : choice == "N" ? 20 : 23;
    const char* label = choice == "Y" ? "Yes" : choice == "N" ? " No" : "Esc";
    PressButton(row, 26, label, 5, 4);
    ReleaseButton(row, 26, label, 5, 4);
    HideMousePointer();
    if (choice == kEsc) RestartMainProgram(sampleFlag);
    if (choice == "Y") break;
    SelectPrinter();
  }
  InitGraphicsScreen();
  RestoreScreenImage(capturedScreen);
  PrintScreenImage(menuMarker, driverFile, portCode);
  StorePrinterSettings();
  RestartMainProgram(sampleFlag);
}
