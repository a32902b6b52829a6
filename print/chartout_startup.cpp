// CHARTOUT.EXE: start-up, the printer settings in record 2 of the database,
// and print-and-store.
#include <string>

#include "database/record.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "print/chartout.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

int menuMarker = 0;
int sampleFlag = 0;
ScreenImage capturedScreen;
std::string driverFile;
int portCode = 0;
std::string userNameRecord;

namespace {

const char* const kDatabase = kDatabaseName;
// A driver's DOS base name: stored in the 10-byte field, read back as at most 8.
constexpr std::size_t kDriverBaseLength = 8;

// True when the database is there to be read. Opening a random-access file
// would create a missing one, which must not happen to the user's directory.
bool DatabasePresent() {
  dos::ErrorTrap trap;
  bool present = dos::Open(1, kDatabase, dos::OpenMode::Input);
  dos::Close(1);
  return present && trap.code == 0;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void ReadPrinterSettings() {
  driverFile = ".PRD";
  portCode = 0;
  userNameRecord.clear();
  dos::CloseAll();
  if (!DatabasePresent()) return;
  std::string record;
  dos::Open(1, kDatabase, dos::OpenMode::Random, kRecordLength);
  dos::GetRecord(1, 2, record);
  // The user's name, for the printed page's footer.
  dos::GetRecord(1, 3, userNameRecord);
  dos::Close(1);
  record.resize(kRecordLength, ' ');
  driverFile = TrimRight(record.substr(kDriverNameOffset, kDriverBaseLength)) + ".PRD";
  portCode = static_cast<unsigned char>(record[kPortCodeOffset]);
}

bool SettingsValid() {
  std::size_t start = driverFile.find_first_not_of(' ');
  std::size_t length = start == std::string::npos ? 0 : driverFile.size() - start;
  // The extension alone is 4 characters, so ".PRD" is refused and "PCL300.PRD", with 10, passes.
  return portCode > 0 && length > 4;
}

void StorePrinterSettings() {
  dos::CloseAll();
  if (!DatabasePresent()) return;
  std::string record;
  dos::Open(1, kDatabase, dos::OpenMode::Random, kRecordLength);
  dos::GetRecord(1, 2, record);
  record.resize(kRecordLength, ' ');
  std::string base = driverFile.size() > 4 ? driverFile.substr(0, driverFile.size() - 4) : "";
  std::string fields = base;
  fields.resize(kRecordLength, ' ');
  fields.resize(14);
  std::string updated =
      std::string(GoalField(record)) + fields.substr(0, kDriverNameLength) + static_cast<char>(portCode);
  dos::PutRecord(1, 2, updated);
  dos::Close(1);
}

std::string NextKey() {
  std::string k;
  while ((k = PollKey()).empty()) {
  }
  return k;
}

std::string PortName(int code) {
  switch (code) {
    case 1: return "parallel port #1";
    case 2: return "parallel port #2";
    case 3: return "parallel port #3";
    case 4: return "serial port #1";
    case 5: return "serial port #2";
    default: return "";
  }
}

void SelectPrinter() {
  ChooseDriver();
  ChoosePort();
}

void ChartoutMain() {
  dos::SetErrorHandler(ChartoutErrorHandler);
  // Only the main program's graph screen has a row 30.
  if (!bios::SetCursor(30, 1)) {
    bios::Print("This program must be called from SCALEPAD.");
    bios::NewLine();
    control::EndProgram(0);
  }
  menuMarker = bios::ReadCharacter(30, 1) == 'W' ? 1 : 0;
  sampleFlag = bios::ReadCharacter(30, 2) == 'E' ? 1 : 0;
  SaveScreenImage(capturedScreen);
  ReadPrinterSettings();
  ports::RemoveLeftovers();  // what a killed print left goes at the next run
  InitGraphicsScreen();
  SetPanelPalette();
  SetPanelColours();
  DetectMouse();
  if (!SettingsValid()) SelectPrinter();
  ConfirmationDialog();
}
