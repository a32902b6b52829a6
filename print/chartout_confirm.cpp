// The confirmation dialog: the stored driver and port, Yes / No / Esc.
#include <string>

#include "platform/control.h"
#include "platform/host.h"
#include "platform/printer/printer_port.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/choice.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Yes, No and Esc, from the top.
const ChoiceButton kButtons[] = {
    {"Y", "Yes", 17, 26, 195, 260, 257, 301},
    {"N", " No", 20, 26, 195, 260, 307, 349},
    {"\x1b", "Esc", 23, 26, 195, 260, 355, 397},
};

const ChoiceLayout kChoices = {kButtons, " click on a button or press \"Y\", \"N\", or \"Esc\" ", 17,
                               true, 5, 4};


void DrawConfirmation() {
  FillBackground();
  SetPanelColours();
  frameWidth = 0;
  messageLines[1] = "The installed printer driver is:  " + Quoted(driverFile);
  messageLines[2] = "The selected printer port is:  " + Quoted(PortName(portCode));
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
  edgeColour = 0;
  frameWidth = 0;
  for (const ChoiceButton& b : kButtons) ShowChoiceButton(b, sharedPanel, messageLines);
  vga::Line(216, 286, 223, 286, 2);
  vga::Line(224, 334, 231, 334, 2);
  vga::Line(216, 382, 223, 382, 2);
  NudgeLabel(23, 26, "Esc");
  SetPanelColours();
  DisplayOn();
  ShowMousePointer();
}

}  // namespace

void ConfirmationDialog() {
  while (true) {
    if (portCode == kPortExit) RestartMainProgram(sampleFlag);
    if (DesktopChoice(driverFile)) portCode = 1;
    DrawConfirmation();
    const std::string choice = kButtons[ChooseButton(kChoices)].choice;
    if (choice == kEsc) RestartMainProgram(sampleFlag);
    if (choice == "Y") break;
    SelectPrinter();
  }
  // The kit prints on parallel port #1 unless a port 1 to 5 is chosen.
  const int port = portCode >= 1 && portCode <= 5 ? portCode - 1 : ports::kLpt1;
  if (!ports::Connected(port)) {
    StorePrinterSettings();
    ShowPortNotConnected(port);
    RestartMainProgram(sampleFlag);
  }
  InitGraphicsScreen();
  RestoreScreenImage(capturedScreen);
  PrintScreenImage(menuMarker, driverFile, portCode);
  StorePrinterSettings();
  // Closed while the job ran: the job has been ended, and the program ends
  // as a close ends it elsewhere.
  if (host::QuitRequested()) control::EndProgram(0);
  const std::string failure = ports::LastFailure(port);
  if (!failure.empty()) ShowPrintFailure(port + 1, failure);
  RestartMainProgram(sampleFlag);
}
