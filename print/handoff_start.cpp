// The hand-off from a graph to the print program.
#include <string>

#include "core/prompts.h"
#include "install/install_directory.h"
#include "platform/loader/program_loader.h"
#include "platform/video/vga.h"
#include "print/print_handoff.h"
#include "screen/help.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

[[noreturn]] void ShowPrintProgramMissing() {
  FillBackground();
  messageLines[1] = "cannot find the printer driver!";
  messageLines[2] = "please install SCALEPAD programs to directory:";
  messageLines[3] = "        \"C:\\BRODMARK\\SCALEPAD\\\"";
  SetPanelColours();
  boxRow = 10;
  ShowTextBox();
  PressAnyKeyPanel(20, "press any key to see installation instructions");
  FillHelpPage(2);
  ShowPrintableMessage();
  MenuStart();
}

}  // namespace

void StartPrintProgram() {
  if (!FileExists(InstalledFile("CHARTOUT.EXE"))) ShowPrintProgramMissing();
  if (!WaitForPrinter()) {
    frameWidth = 0;
    ShowPrinterNotReady();
    MenuRefresh();
  }
  // The graph stays on the screen for the print program to capture.
  loader::LoadInPlace(InstalledFile("CHARTOUT.EXE"), "");
  // Only a failure that the error handler let through comes back here.
  MenuRefresh();
}
