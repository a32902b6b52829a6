// The hand-off from a graph to the print program.
#include <string>

#include "core/prompts.h"
#include "platform/program_loader.h"
#include "platform/vga.h"
#include "print/print_handoff.h"
#include "screen/help.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

[[noreturn]] void ShowPrintProgramMissing() {
  vga::FillRectangle(0, 0, 639, 479, 3);
  messageLines[1] = "cannot find the printer driver!";
  messageLines[2] = "please install SCALEPAD programs to directory:";
  messageLines[3] = "        \"C:\\BRODMARK\\SCALEPAD\\\"";
  SetPanelColours();
  boxRow = 10;
  ShowTextBox();
  messageLines[1] = "press any key to see installation instructions";
  boxRow = 20;
  ShowPanelBox();
  DisplayOn();
  WaitKeyOrClick();
  FillHelpPage(2);
  ShowPrintableMessage();
  MenuStart();
}

}  // namespace

void StartPrintProgram() {
  if (!FileExists("C:\\BRODMARK\\SCALEPAD\\CHARTOUT.EXE")) ShowPrintProgramMissing();
  if (!WaitForPrinter()) {
    frameWidth = 0;
    ShowPrinterNotReady();
    MenuRefresh();
  }
  // The graph stays on the screen for the print program to capture.
  loader::LoadInPlace("c:\\brodmark\\scalepad\\chartout.exe", "");
  // Only a failure that the error handler let through comes back here.
  MenuRefresh();
}
