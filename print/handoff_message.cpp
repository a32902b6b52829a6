// Text pages shown with a print prompt, and printed on the first parallel
// printer.
#include <string>

#include "platform/printer/printer_port.h"
#include "print/print_handoff.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

void ShowPrintableMessage() {
  int n = 26;
  for (int i = 1; i <= 25; ++i) {
    printableLines[i] = messageLines[i];
    if (messageLines[i].empty()) {
      n = i;
      break;
    }
  }
  for (int i = n + 1; i <= 25; ++i) printableLines[i].clear();

  NewPanelScreen();
  frameWidth = 0;
  boxRow = n >= 22 ? 3 : 4;
  ShowTextBox();
  messageLines[1] = "Press \"P\" to print this message, any other key to continue";
  boxRow = printableLines[24].empty() ? 28 : 29;
  ShowPanelBox();
  DisplayOn();
  WaitKeyOrClick();
  if (UpperKey(key) == "P") PrintMessage();
  for (int i = 1; i <= 25; ++i) messageLines[i].clear();
}

void PrintMessage() {
  if (!WaitForPrinter()) {
    ShowPrinterNotReady();
    return;
  }
  for (int i = 1; i <= 25; ++i) {
    std::string& line = printableLines[i];
    // The bullet of the screen (code 249) prints as an asterisk.
    std::size_t bullet = line.find('\xF9');
    if (bullet != std::string::npos) line[bullet] = '*';
    if (!line.empty()) ports::Write(ports::kLpt1, "     " + line + "\r\n");
  }
  ports::Write(ports::kLpt1, "\f");
  ports::EndJob(ports::kLpt1);
}
