// Printing the captured graph through the printer kit.
#include <cmath>
#include <string>

#include "install/install_directory.h"
#include "platform/video/bios_text.h"
#include "platform/printer/printer_kit.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"

namespace {

// Prints the graph that is on the screen, with a message on row 30 meanwhile. PrintScreenImage
// sets the kit up in order: kernel, display type, library, driver, port, colours and size, then
// picture and footer. A library that cannot be opened restarts the main program; the other checked
// steps just return on failure.
[[noreturn]] void ShowLibraryMissing() {
  ShowMissingFileAndRestart("   Cannot find \"C:\\BRODMARK\\SCALEPAD\\PRINTDRV.LIB\"   ",
                            "         this file is required for printing!        ");
}

// The black-and-white preview: only the message keeps its colour.
void PreviewInBlackAndWhite() {
  for (int a = 0; a <= 6; ++a) vga::SetPalette(a, 0);
  // Colour 10 is left out because the "PRINTING!!!" message is drawn in it.
  for (int a : {7, 8, 9, 11, 12, 13, 14, 15}) vga::SetPalette(a, 63);
}

}  // namespace

void PrintScreenImage(int marker, const std::string& driver, int port) {
  bios::SetCursor(30, 1);
  bios::Print(std::string(79, ' '));
  bios::SetCursor(30, 18);
  bios::SetColour(10);
  bios::Print("PRINTING!!! - this will take a minute or so");
  bios::SetColour(7);
  PreviewInBlackAndWhite();
  DisplayOn();

  if (printkit::InitGraphicsKernel() != 0) return;
  if (printkit::SelectDisplayType(printkit::kDisplayVga640x480x16) != 0) return;
  if (printkit::OpenDriverLibrary(InstalledFile("PRINTDRV.LIB"), 1, 0, 0) != 0) ShowLibraryMissing();
  printkit::PrinterDriver record;
  if (printkit::LoadDriver(driver, record) != 0) return;
  if (printkit::SelectDriver(record) != 0) return;
  // Port codes start at 1 but the kit counts from 0, so serial port #1, code 4, becomes 3.
  if (port >= 1 && port <= 5) printkit::SelectPort(port - 1);
  SetPrinterColours(record);
  printkit::SetPrintOption(0);
  int width = 0, height = 0;
  printkit::GetPrintableSize(width, height);
  printkit::SetImageSize(width, static_cast<int>(std::lround(29.0 * width / 40.0)));
  printkit::PrintRectangle(0, 0, 639, 463, 0);
  HandPageFooter();
  printkit::FinishPage(0);
}
