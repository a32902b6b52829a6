#include "core/startup.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "core/daily.h"
#include "core/error_handler.h"
#include "core/database_lock_claim.h"
#include "core/prompts.h"
#include "core/state.h"
#include "database/database.h"
#include "database/number_text.h"
#include "database/profile.h"
#include "graphs/graph_screens.h"
#include "install/install.h"
#include "install/install_directory.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/host.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

const std::string kInstalledProgram = InstalledFile("SCALEPAD.EXE");

// A plain substring search, not word by word: a single letter such as "G" matches anywhere in the
// command tail.
bool CommandHas(const char* word) { return commandLine.find(word) != std::string::npos; }

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Without the 640x480 screen (and its row 30) the program cannot run: the
// message goes to the text screen, or to the terminal when there is none.
void GraphicsCheck() {
  if (vga::SetMode(0x12) && bios::SetCursor(30, 1)) return;
  vga::SetMode(3);
  bios::ClearScreen();
  bios::Print("Your current computer configuration does not support VGA graphics!");
  bios::NewLine();
  bios::Print("SCALEPAD requires VGA graphics to run.");
  bios::NewLine();
  bios::NewLine();
  bios::Print("press any key to exit");
  bios::NewLine();
  WaitKey(key);
  control::EndProgram();
}

void ReadSavedDirectory() {
  // From here on DatabaseName gives Example.dta in the install folder instead of scalepad.dta.
  exampleDatabase = 1;
  dos::Open(1, kSavedDirectoryFile, dos::OpenMode::Input);
  dos::ReadItem(1, savedDirectory);
  dos::CloseAll();
}

// A database shorter than its three header records (a first run that ended
// before its profile was written, a full disk) has no profile: the first
// run starts again and writes the header whole.
bool HoldsHeader(const char* name) {
  dos::CloseAll();
  // Keeps a failed open away from the global handler, which ends the program on any error but
  // file-not-found; here failure only means there is no header.
  dos::ErrorTrap trap;
  bool held = dos::Open(1, name, dos::OpenMode::Input) && dos::Length(1) >= 3 * kRecordLength;
  dos::CloseAll();
  return held && trap.code == 0;
}

// A link, device, socket, FIFO or folder named SCALEPAD.DTA is no database
// and no missing one either: named as what it is, then the program ends.
void RefuseOddDatabase() {
  std::vector<std::string> lines = OddDatabaseLines(kDatabaseName, "SCALEPAD.DTA");
  if (lines.empty()) return;
  TitleBox();
  SetMessageLines({lines[0], lines[1], lines[2]});
  boxRow = 12;
  ShowTextBox();
  PressAnyKeyPanel(20, "press any key to exit");
  control::EndProgram();
}

[[noreturn]] void GraphMode() {
  DatabaseCheck();
  OpenDatabase();
  lastRecordNumber = ReadLogicalEnd();
  // Records 1 to 3 are the header, so a logical end of 3 means no weights and 4 means one.
  // ReadLogicalEnd never gives less than 3, so past this test there are at least 5 - 3 = 2
  // weights.
  if (lastRecordNumber == 3 || lastRecordNumber == 4) {
    NewPanelScreen();
    if (lastRecordNumber == 4)
      SetMessageLines({"There is only one record in the SCALEPAD database!!!",
                       "You need at least 2 records to make a graph.",
                       "You can make a graph after you enter your next weight."});
    else
      SetMessageLines({"There are no records in the SCALEPAD database!!!",
                       "You need at least 2 records to make a graph."});
    boxRow = 12;
    SetColours(kWarningColours);
    ShowTextBox();
    SetPanelColours();
    PressAnyKeyPanel(18, "press any key to exit");
    control::EndProgram();
  }
  LoadDatabase();
  ShowDailyGraphs();
  control::EndProgram();
}

[[noreturn]] void ProfileMode() {
  TitleBox();
  DatabaseCheck();
  if (databaseFound == 1) {
    ProfileDialog();
  } else {
    DailyQuestion();
    WeightEntry();
    SaveEnteredWeight();
  }
  LoadDatabase();
  if (recordCount >= 2) ShowDailyGraphs();
  control::EndProgram();
}

void CommandWordDispatch() {
  commandLine = UpperCase(host::CommandTail());
  if (!CommandHas("INSTAL")) OfferToCompleteInstallation();
  if (CommandHas("EXAMPLEDATABASELOADED")) ReadSavedDirectory();
  if (CommandHas("?")) {
    documentationOnly = 1;
    MenuStart();
  }
  if (CommandHas("WIN") || CommandHas("M")) MenuStart();
  if (CommandHas("INSTAL")) SelfInstall();
  if (CommandHas("G")) GraphMode();
  if (CommandHas("P")) ProfileMode();
}

// Steps from the database check to the daily graphs, shared by the daily run
// and the menu's "Today's Weight".
void DailySequence() {
  DatabaseCheck();
  DailyCheck();
  if (menuMode && todayRecorded) return;  // never a second record for today
  DailyQuestion();
  WeightEntry();
  SaveEnteredWeight();
  LoadDatabase();
  if (recordCount >= 2) ShowDailyGraphs();
}

// The prompt in a centred panel at a row, then one key: true for "Y".
bool PressedYes(int row, std::initializer_list<std::string> prompt) {
  SetMessageLines(prompt);
  boxRow = row;
  centreLines = 1;
  ShowPanelBox();
  DisplayOn();
  WaitKey(key);
  return UpperKey(key) == "Y";
}

[[noreturn]] void ClosingPrompt() {
  NewPanelScreen();
  if (PressedYes(14, {"Press \"Y\" if you want to run SCALEPAD right now from its menu",
                      "(press any other key to end the SCALEPAD program)"}))
    MenuStart();
  control::EndProgram();
}

[[noreturn]] void OfferSelfInstall() {
  TitleBox();
  SetMessageLines({"The SCALEPAD program has not been installed yet",
                   "SCALEPAD can automatically self install"});
  boxRow = 12;
  ShowTextBox();
  if (PressedYes(20, {"press \"Y\" if you want SCALEPAD to self install", "press any other key to exit"}))
    SelfInstall();
  control::EndProgram();
}

[[noreturn]] void FirstRun() {
  FirstRunIntroduction();
  firstRun = 1;
  ProfileDialog();
  menuMode = 0;
  DailyQuestion();
  WeightEntry();
  SaveEnteredWeight();
  SetMessageLines({"The SCALEPAD database has been initialized, " + Trim(userName) + ".",
                   "The first weight datapoint has been entered.",
                   "When SCALEPAD is run again, your first graph will be created."});
  boxRow = 17;
  ShowTextBox();
  PressAnyKeyPanel(25, "please press any key to see a sample graph");
  ShowSampleGraph();
  ShowMenuIntro();
  MenuStart();
}

}  // namespace

void TitleBox() {
  NewPanelScreen();
  DisplayOn();
  SetMessageLines({"        SCALEPAD", "   by Brodmark Software Systems", "      version 2.22",
                   "   your daily weight log"});
  boxRow = 3;
  ShowPanelBox();
}

void DatabaseCheck() {
  databaseFound = 1;
  RefuseOddDatabase();
  if (FileExists(kDatabaseName) && HoldsHeader(kDatabaseName)) return;
  if (!FileExists(kInstalledProgram)) OfferSelfInstall();
  FirstRun();
}

void ContinueAtTodaysWeight() {
  menuMode = 1;
  dos::CloseAll();
  // Cleared so that a value from an earlier visit cannot make DailySequence return before it asks
  // for a weight.
  todayRecorded = 0;
  DailySequence();
}

void StartupSequence() {
  InstallErrorHandler();
  DetectMouse();
  GraphicsCheck();
  ClaimDatabaseLock();
  CommandWordDispatch();
  DailySequence();
  if (menuMode) MenuRefresh();
  ClosingPrompt();
}
