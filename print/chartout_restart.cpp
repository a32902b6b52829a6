// Leaving the print program: the restart of the main program and the
// program's own error handler.
#include <string>

#include "install/install_directory.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/input/input.h"
#include "platform/loader/program_loader.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"

namespace {

// Set while the main program is being started, so that a failure to start
// it is not answered by another restart.
bool restarting = false;

[[noreturn]] void ShowFatalError(int code) {
  timer::Beep();
  vga::SetMode(3);
  bios::ClearScreen();
  bios::Print("err = " + std::to_string(code));
  std::string k;
  WaitKey(k);
  control::EndProgram(0);
}

}  // namespace

void RestartMainProgram(int sample) {
  restarting = true;
  std::string command = InstalledFile("SCALEPAD.EXE") + " win";
  if (sample) command += " ExampleDatabaseLoaded";
  loader::RunCommandLine(command);
  // Only a failure that the handler let through comes back here.
  ShowFatalError(dos::kDeviceUnavailable);
}

void ShowMissingFileAndRestart(const std::string& firstLine, const std::string& secondLine) {
  vga::SetMode(3);
  bios::ClearScreen();
  bios::SetColour(15, 4);
  bios::SetCursor(10, 15);
  bios::Print(firstLine);
  bios::SetCursor(11, 15);
  bios::Print(secondLine);
  bios::SetColour(7, 0);
  bios::SetCursor(13, 29);
  bios::Print("press any key to continue");
  std::string k;
  WaitKey(k);
  RestartMainProgram(sampleFlag);
}

void ChartoutErrorHandler(int code) {
  if (code != dos::kFileNotFound || restarting) ShowFatalError(code);
  // In practice the printer list is the file that is missing.
  ShowMissingFileAndRestart("   Can not find \"C:\\BRODMARK\\SCALEPAD\\PRINTERS.TXT\"   ",
                            "   this file is required to change printer drivers!   ");
}
