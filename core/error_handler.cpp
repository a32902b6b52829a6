#include "core/error_handler.h"

#include <string>
#include <vector>

#include "core/state.h"
#include "database/number_text.h"
#include "platform/bios_text.h"
#include "platform/control.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

std::string FirstLine(int code) {
  switch (code) {
    case dos::kDiskFull: return "disk full";
    case dos::kTooManyFiles:
      return "There are too many files in the root directory on drive \"C\"!!!";
    case dos::kPermissionDenied: return "disk write protected";
    case dos::kDiskNotReady:
      return "Diskdrive \"" + driveLetter + "\" is not ready - Is the drive door shut?";
    case dos::kDiskMediaError: return "disk media error";
    default:
      return "err =" + NumberText(code) + " please report to Brodmark Software Systems";
  }
}

// The message box on a screen of attribute 0. Without the graphics screen
// (no window could be opened) the lines go out as plain text instead.
void ShowErrorLines(std::vector<std::string> lines) {
  lines.push_back("press any key to continue");
  // The screen is set up afresh with the panel palette: the screen up before
  // may have had the standard palette (before the first panel screen) or
  // the menu's own.
  DisplayOff();
  InitGraphicsScreen();
  if (vga::CurrentMode() != vga::Mode::Graphics640) {
    DisplayOn();
    bios::NewLine();
    for (const std::string& line : lines) {
      bios::Print(line);
      bios::NewLine();
    }
    return;
  }
  SetPanelPalette();
  vga::FillRectangle(0, 0, 639, 479, 0);
  size_t i = 1;
  for (; i <= lines.size() && i + 1 < messageLines.size(); ++i) messageLines[i] = lines[i - 1];
  messageLines[i] = "";
  boxRow = 12;
  boxColumn = 0;
  centreLines = 1;
  SetColours(kWarningColours);
  ShowPanelBox();
  SetColours(kNormalColours);
  DisplayOn();
}

void ShowErrorAndLeave(int code, std::initializer_list<std::string> more) {
  std::vector<std::string> lines = {FirstLine(code)};
  lines.insert(lines.end(), more.begin(), more.end());
  ShowErrorLines(lines);
  WaitKeyOrClick();
  dos::CloseAll();
  if (menuMode) MenuRefresh();
  control::EndProgram();
}

void HandleError(int code) {
  if (code == dos::kFileNotFound) {
    databaseFound = 0;
    return;  // resume after the failing statement
  }
  ShowErrorAndLeave(code, {});
}

}  // namespace

void GlobalErrorHandler(int code) { HandleError(code); }

void ReportFileError(int code, std::initializer_list<std::string> lines) { ShowErrorAndLeave(code, lines); }

void ShowProblemBox(std::initializer_list<std::string> lines) {
  ShowErrorLines(lines);
  WaitKeyOrClick();
}

void InstallErrorHandler() { dos::SetErrorHandler(HandleError); }
