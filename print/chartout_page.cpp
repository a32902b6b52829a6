// What the print program tells the printer kit about the page beyond the
// picture: the colours of the inks and the footer line.
#include <array>
#include <string>

#include "platform/input/input.h"
#include "platform/printer/printer_kit.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/panels.h"

namespace {

std::string Trim(std::string text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void SetPrinterColours(const printkit::PrinterDriver& driver) {
  if (!driver.colour) {
    for (int i = 0; i <= 6; ++i) printkit::SetPrinterPalette(i, 0, 0, 0);
    for (int i = 7; i <= 15; ++i) printkit::SetPrinterPalette(i, 63, 63, 63);
    return;
  }
  // The graph was drawn in the panel palette; the preview has since changed
  // the screen's, which is put back as it was.
  std::array<int, 16> shown{};
  for (int a = 0; a < 16; ++a) shown[static_cast<std::size_t>(a)] = vga::Palette(a);
  int border = vga::Border();
  SetPanelPalette();
  for (int a = 0; a < 16; ++a) {
    int red = 0, green = 0, blue = 0;
    vga::GetDac(vga::Palette(a), red, green, blue);
    printkit::SetPrinterPalette(a, red, green, blue);
  }
  for (int a = 0; a < 16; ++a) vga::SetPalette(a, shown[static_cast<std::size_t>(a)]);
  vga::SetBorder(border);
}

void HandPageFooter() {
  std::string name = Trim(userNameRecord);
  std::string date = timer::DosDate();
  printkit::SetPageFooter(name.empty() ? "Printed " + date : name + ", printed " + date);
}
