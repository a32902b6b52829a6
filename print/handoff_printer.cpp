// The printer on the first parallel port: waiting for it to be ready, and
// the page shown when it is not.
#include <cmath>
#include <string>

#include "platform/input/input.h"
#include "platform/printer/printer_port.h"
#include "platform/video/vga.h"
#include "print/print_handoff.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

constexpr double kPrinterWait = 10.0;

// Ready: selected and not busy, without time-out, I/O error or paper out.
bool PrinterReady(int status) {
  return (status & 0x01) == 0 && (status & 0x08) == 0 && (status & 0x20) == 0 && (status & 0x10) != 0 &&
         (status & 0x80) != 0;
}

}  // namespace

bool WaitForPrinter() {
  bool result = false;
  double start = timer::TimeOfDay();
  double elapsed = 0;
  int shown = 0;
  while (elapsed < kPrinterWait && !result) {
    elapsed = timer::TimeOfDay() - start;
    // The clock starts again at midnight.
    if (elapsed < 0) elapsed += 86400.0;
    result = PrinterReady(ports::Status(ports::kLpt1));
    int whole = static_cast<int>(std::floor(elapsed));
    // The count runs from 1 to 9; the poll at the limit shows nothing new.
    if (elapsed > 1 && elapsed < kPrinterWait && whole != shown) {
      PrintAt(30, 14, "looking for your printer ...  waiting " + std::to_string(whole) + " of 10 seconds");
      shown = whole;
    }
    // Poll gently: the printer is asked again a twentieth of a second later.
    if (!result) timer::Pause(0.05);
  }
  return result;
}

void ShowPrinterNotReady() {
  SetPanelColours();
  FillBackground();
  const char* lines[] = {"Your printer is not ready!", " ", "   Is it turned on?", "   Does it have paper?",
                         "   Is it on-line?", "   Are the cable connections secure?"};
  for (int i = 0; i < 6; ++i) messageLines[i + 1] = lines[i];
  // A port that nothing is connected to says how to connect it.
  int last = 6;
  if (!ports::Connected(ports::kLpt1)) {
    messageLines[++last] = " ";
    for (const std::string& line : WrappedPanelLines(ports::NotConnected(ports::kLpt1))) messageLines[++last] = line;
    messageLines[last + 1] = "";
  }
  boxRow = 8;
  ShowTextBox();
  FlushKeys();
  PressAnyKeyPanel(last > 6 ? 22 : 19);
}
