// The port screen: which port the printer is attached to.
#include <string>

#include "install/install_directory.h"
#include "platform/printer/printer_kit.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/choice.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// The five ports and Esc, from the top; a button's index is its port code - 1.
const ChoiceButton kButtons[] = {
    {"1", " 1 ", 6, 15, 107, 173, 83, 125},    {"2", " 2 ", 9, 15, 107, 173, 131, 173},
    {"3", " 3 ", 12, 15, 107, 173, 179, 221},  {"4", " 4 ", 15, 15, 107, 173, 227, 269},
    {"5", " 5 ", 18, 15, 107, 173, 275, 317},  {"\x1b", "Esc", 21, 15, 107, 173, 323, 365},
};

// The order of kButtons fixes the port codes. The flag lets "E" choose the Esc button as well, and
// 11 and 4 are the dark and light bevel colours of a press.
const ChoiceLayout kChoices = {kButtons, " click on a button or press \"1\" - \"5\" or \"Esc\" ", 18,
                               true, 11, 4};

void DrawPortScreen() {
  InitGraphicsScreen();
  SetPanelPalette();
  SetPanelColours();
  FillBackground();
  frameWidth = 0;
  // Single blanks fill all 20 lines first, so the gaps between the choices hold no text from an
  // earlier screen. The choices come every third line, in step with button rows 6, 9 and so on to
  // 21.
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
  edgeColour = 0;
  frameWidth = 0;
  for (const ChoiceButton& b : kButtons) ShowChoiceButton(b, sharedPanel, messageLines);
  SetPanelColours();
  messageLines[1] = "Note:  most printers are connected to parallel port #1";
  boxRow = 27;
  ShowTextBox();
  // The marks are 48 pixels apart, three text rows of 16, like the buttons. The one for Esc is
  // wider, for its three letters.
  for (int y : {110, 158, 206, 254, 302}) vga::Line(135, y, 143, y, 2);
  vga::Line(127, 350, 151, 350, 2);
  DisplayOn();
  ShowMousePointer();
}

}  // namespace

// A library or driver that cannot be loaded counts as no desktop choice, so ChoosePort then asks
// for a port.
bool DesktopChoice(const std::string& driver) {
  printkit::PrinterDriver record;
  if (printkit::OpenDriverLibrary(InstalledFile("PRINTDRV.LIB"), 1, 0, 0) != 0) return false;
  if (printkit::LoadDriver(driver, record) != 0) return false;
  switch (record.language) {
    case printkit::Language::Pdf:
    case printkit::Language::PostScript:
    case printkit::Language::Png: return true;
    case printkit::Language::None:
    case printkit::Language::Pcl:
    case printkit::Language::EscP9:
    case printkit::Language::EscP24: return false;
  }
  return false;
}

void ChoosePort() {
  if (DesktopChoice(driverFile)) {
    portCode = 1;
    return;
  }
  DrawPortScreen();
  // Button indexes 0 to 5 become codes 1 to 6: "3" has index 2 and gives 3, while Esc gives 6,
  // kPortExit, which is left for the caller to handle.
  portCode = ChooseButton(kChoices) + 1;
}
