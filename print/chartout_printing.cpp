// Printing the captured graph through the printer kit.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "install/install_directory.h"
#include "platform/bios_text.h"
#include "platform/printer_port.h"
#include "platform/printer_kit.h"
#include "platform/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

[[noreturn]] void ShowLibraryMissing() {
  ShowMissingFileAndRestart("   Cannot find \"C:\\BRODMARK\\SCALEPAD\\PRINTDRV.LIB\"   ",
                            "         this file is required for printing!        ");
}

// The black-and-white preview: only the message keeps its colour.
void PreviewInBlackAndWhite() {
  for (int a = 0; a <= 6; ++a) vga::SetPalette(a, 0);
  for (int a : {7, 8, 9, 11, 12, 13, 14, 15}) vga::SetPalette(a, 63);
}

// Words of a reason as panel lines of at most 52 characters, indented.
std::vector<std::string> Wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > 52) {
      lines.push_back("   " + line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back("   " + line);
  return lines;
}

// A panel of the lines on the panel screen, then "press any key to continue".
void ShowPanelMessage(const std::vector<std::string>& lines) {
  InitGraphicsScreen();
  SetPanelPalette();
  SetPanelColours();
  FillBackground();
  for (int i = 1; i <= 25; ++i) messageLines[i] = i <= int(lines.size()) ? lines[i - 1] : "";
  frameWidth = 0;
  boxRow = 8;
  ShowTextBox();
  FlushKeys();
  PressAnyKeyPanel(22);
}

}  // namespace

void ShowPortNotConnected(int port) {
  std::vector<std::string> lines = {"Your printer is not ready!", " "};
  for (const std::string& line : Wrapped(ports::NotConnected(port))) lines.push_back(line);
  lines.push_back(" ");
  lines.push_back("   Your graph was not printed.");
  ShowPanelMessage(lines);
}

void ShowPrintFailure(int code, const std::string& reason) {
  const std::string label = code <= 3 ? "LPT" + std::to_string(code) : "COM" + std::to_string(code - 3);
  std::vector<std::string> lines = {"Your graph was not printed!", " ",
                                    "   " + PortName(code) + " (" + label + "):"};
  for (const std::string& line : Wrapped(reason)) lines.push_back(line);
  ShowPanelMessage(lines);
}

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
  if (port >= 1 && port <= 5) printkit::SelectPort(port - 1);
  for (int i = 0; i <= 6; ++i) printkit::SetPrinterPalette(i, 0, 0, 0);
  for (int i = 7; i <= 15; ++i) printkit::SetPrinterPalette(i, 63, 63, 63);
  printkit::SetPrintOption(0);
  int width = 0, height = 0;
  printkit::GetPrintableSize(width, height);
  printkit::SetImageSize(width, static_cast<int>(std::lround(29.0 * width / 40.0)));
  printkit::PrintRectangle(0, 0, 639, 463, 0);
  printkit::FinishPage(0);
}
