// The screens of a print that did not happen: a port that is not
// connected, and a job that the port did not take, with the reason.
#include <string>
#include <vector>

#include "platform/printer/printer_port.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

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
  for (const std::string& line : WrappedPanelLines(ports::NotConnected(port))) lines.push_back(line);
  lines.push_back(" ");
  lines.push_back("   Your graph was not printed.");
  ShowPanelMessage(lines);
}

void ShowPrintFailure(int code, const std::string& reason) {
  std::vector<std::string> lines = {"Your graph was not printed!", " ",
                                    "   " + PortName(code) + " (" + ports::PortLabel(code - 1) + "):"};
  for (const std::string& line : WrappedPanelLines(reason)) lines.push_back(line);
  ShowPanelMessage(lines);
}
