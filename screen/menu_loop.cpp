// The menu loop: refresh the database state, enable the choices, run the
// engine, and carry out the choice.
#include <string>

#include "core/daily.h"
#include "core/database_lock_claim.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "core/state.h"
#include "database/database.h"
#include "database/profile.h"
#include "database/remove_entry.h"
#include "database/synchronise.h"
#include "editor/table_editor.h"
#include "export/export.h"
#include "graphs/graph_screens.h"
#include "install/install_directory.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/help.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

// Carries out the menu's endless cycle. MenuStart and MenuRefresh enter it through the control
// module, which calls MenuBody; that fills the texts when needed and runs MenuPass. A pass sets
// all flags to 1, reloads the database, clears what the state forbids, runs the engine and lets
// Dispatch act on the choice. menuFlags thus has two meanings: enabled cells before the engine
// runs, the chosen cell after it.
const char kBullet = static_cast<char>(249);
const std::string kLoadExample = "Load the \"Example\" database";
const std::string kLoadYours = "Load your database";

}  // namespace

// An empty cell marks the end of a menu, so the rows are cleared first and each list leaves its
// remaining cells empty. Item 0 of a menu is its title, and the first letter of a title or button
// label is also its hot key.
void FillMenuTexts() {
  for (auto& menu : menuText) menu.fill("");
  menuText[0][0] = "SCALEPAD";
  menuText[0][1] = "Exit SCALEPAD";
  menuText[1] = {"File", exampleDatabase == 0 ? kLoadExample : kLoadYours,
                 "Change your name in the database", "Synchronize your database with another",
                 "Exit SCALEPAD"};
  menuText[2] = {"Weights",
                 "Enter today's weight",
                 "Set a new goal weight",
                 "Remove the last weight from your database",
                 "Edit the table of weights in your database",
                 "Synchronize these weights with another database",
                 "Change your name and goal weight in the database",
                 "Export your weight table to be read by another program"};
  menuText[3] = {"Graphs",
                 "Graph all data AND last 10 weights",
                 "Graph just the last 10 weights",
                 "Graph the last 30 weights",
                 "Graph the last 90 weights",
                 "Graph ALL of your weights",
                 "Graph the range of weights that you specify",
                 "Show a sample graph"};
  menuText[4] = {"Help",
                 "Why SCALEPAD?",
                 "Installation instructions/suggestions",
                 "Normal use of the SCALEPAD program",
                 "SCALEPAD's graphing capabilities",
                 "Printing your graphs",
                 "Fixing incorrect weights in your database",
                 "Using SCALEPAD on more than 1 computer"};
  buttonText = {"", "Today's Weight", "Display Graph", "New Goal Weight"};
}

namespace {

// Uses the shared message lines and panel. Spacer lines hold a blank, because an empty line would
// end the box.
void ShowFewWeightsMessage() {
  const int n = recordCount;
  NewPanelScreen();
  messageLines[1] = "Because you have only " + std::to_string(n) + " weight" + (n == 1 ? "" : "s") +
                    " in your database, it is";
  messageLines[2] = "difficult to appreciate most of SCALEPAD's capabilities.";
  messageLines[3] = "To help you see what SCALEPAD can do right now, we have";
  messageLines[4] = "included a sample database weigh the program.  You can load";
  messageLines[5] = "this sample database from SCALEPAD's menu.";
  messageLines[6] = " ";
  messageLines[7] = "   To load the sample database:";
  messageLines[8] = std::string(6, ' ') + kBullet + " select \"File\"";
  messageLines[9] = std::string(6, ' ') + kBullet + " then select \"load the 'Example' database";
  messageLines[10] = " ";
  messageLines[11] = "   To return to your database:";
  messageLines[12] = std::string(6, ' ') + kBullet + " select \"File\"";
  messageLines[13] = std::string(6, ' ') + kBullet + " then select \"load your database\"";
  boxRow = 8;
  ShowTextBox();
  PressAnyKeyPanel(26);
}

// Splits a cell number back into its indices: 204 clears menuFlags[2][4].
void Disable(int cell) { menuFlags[cell / 100][cell % 100] = 0; }

}  // namespace

// The rules only clear cells, so they add up and their order does not matter. With 12 records, the
// graphs of the last 30 and the last 90 go grey while the last 10 stays available.
void ApplyDisablingRules() {
  if (recordCount == 0) {
    Disable(kWeightsRemoveLast);
    Disable(kWeightsExport);
  }
  if (recordCount < 2) {
    Disable(kDisplayGraphButton);
    Disable(kNewGoalButton);
    Disable(kWeightsNewGoal);
    Disable(kWeightsExport);
    // Covers cells 301 to 306; the sample graph, 307, needs no records of the user's.
    for (int cell = kGraphsDaily; cell <= kGraphsRange; ++cell) Disable(cell);
  }
  if (recordCount < 3) {
    Disable(kGraphsAll);
    Disable(kGraphsRange);
  }
  if (recordCount < 10) Disable(kGraphsLast10);
  if (recordCount < 30) Disable(kGraphsLast30);
  if (recordCount < 90) Disable(kGraphsLast90);
  if (todayRecorded == 1) {
    Disable(kTodaysWeightButton);
    Disable(kWeightsToday);
  }
  // Leaves just the ways out of the program and the Help menu.
  if (documentationOnly == 1) {
    for (int cell = kFileLoadDatabase; cell <= kFileSynchronise; ++cell) Disable(cell);
    for (int item = 1; item <= 20; ++item) {
      Disable(MenuCell(2, item));
      Disable(MenuCell(3, item));
    }
    Disable(kTodaysWeightButton);
    Disable(kDisplayGraphButton);
    Disable(kNewGoalButton);
  }
  // Drives count from 0 for A, so 2 is drive C; on another drive the databases cannot be switched.
  if (dos::CurrentDrive() != 2) Disable(kFileLoadDatabase);
}

namespace {

// File 1: switches between the user's database and the sample.
void ToggleDatabase() {
  // Each call flips exampleDatabase. Going to the sample, it first records the current drive and
  // directory; going back, it returns to that directory before it claims the lock and looks for
  // the database file.
  dos::CloseAll();
  if (exampleDatabase == 0) {
    const int drive = dos::CurrentDrive();
    savedDirectory = std::string(1, static_cast<char>('A' + drive)) + ":" + dos::CurrentDirectory(drive);
    dos::CloseAll();
    // If the file cannot be opened, the switch still goes ahead, and savedDirectory in memory
    // serves for the way back.
    if (dos::Open(1, kSavedDirectoryFile, dos::OpenMode::Output)) {
      dos::Write(1, savedDirectory + "\r\n");
      dos::Close(1);
    }
    exampleDatabase = 1;
    // The label is changed here because a refresh of the menu does not fill the texts again.
    menuText[1][1] = "load your database";
  } else {
    exampleDatabase = 0;
    menuText[1][1] = "load the \"Example\" database";
    if (!savedDirectory.empty()) dos::ChangeDirectory(savedDirectory);
    ClaimDatabaseLock();  // SAVEDIR.TMP is shared: it may name another copy's folder
  }
  // Looked up after the directory change above; without the file, nothing is loaded here.
  if (FileExists(kDatabaseName) == 1) {
    OpenDatabase();
    LoadDatabase();
  }
}

void ShowOutsideMessage() {
  PrintAt(20, 1, "your mouse cursor is outside of the menu box!");
  timer::Beep();
  timer::Pause(1);
}

void Dispatch() {
  // If no cell is 1, both stay -1 and the choice becomes -101, which matches no case and ends in
  // the message about the mouse cursor.
  int menu = -1, item = -1;
  for (int m = 0; m < 5 && menu < 0; ++m)
    for (int i = 0; i <= 20; ++i)
      if (menuFlags[m][i] == 1) {
        menu = m;
        item = i;
        break;
      }
  const int choice = MenuCell(menu, item);
  switch (choice) {
    case kControlMenu:
    case kFileExit:
      // Does not return, so there is no fall into the next case.
      ExitProgram();
    case kFileLoadDatabase:
      ToggleDatabase();
      return;
    case kFileChangeName:
      ChangeName();
      return;
    case kFileSynchronise:
    case kWeightsSynchronise:
      NewPanelScreen();
      DisplayOn();
      SynchroniseDatabases();
      return;
    case kTodaysWeightButton:
    case kWeightsToday:
      dos::CloseAll();
      ContinueAtTodaysWeight();
      return;
    case kNewGoalButton:
    case kWeightsNewGoal:
      ChangeGoal();
      LoadDatabase();
      return;
    case kWeightsRemoveLast:
      RemoveLastEntry();
      return;
    case kWeightsEditTable:
      DisplayOff();
      SetPanelPalette();
      SetPanelColours();
      EditWeightTable(3, 2, 4, 1);  // the next pass loads what it left
      return;
    case kWeightsProfile:
      LoadDatabase();
      NewPanelScreen();
      DisplayOn();
      ProfileDialog();
      LoadDatabase();
      return;
    case kWeightsExport:
      NewPanelScreen();
      DisplayOn();
      ExportWeights();
      return;
    case kDisplayGraphButton:
    case kGraphsDaily:
      if (recordCount > 1) ShowDailyGraphs();
      return;
    case kGraphsLast10:
      ShowLastWeights(10);
      return;
    case kGraphsLast30:
      ShowLastWeights(30);
      return;
    case kGraphsLast90:
      ShowLastWeights(90);
      return;
    case kGraphsAll:  // both drop a trailing no-weight mark and need 3 points
      ShowAllWeights();
      return;
    case kGraphsRange:
      ShowSelectedRange();
      return;
    case kGraphsSample:
      ShowSampleGraph();
      LoadDatabase();
      return;
    default:
      // Cells 401 to 407 pass their item number, 1 to 7, on as the topic.
      if (choice >= kHelpFirst && choice <= kHelpLast) {
        ShowHelpTopic(item);
        return;
      }
      ShowOutsideMessage();
      return;
  }
}

// One pass of the loop, from the refresh to the end of the chosen action.
void MenuPass() {
  // The last choice left a single cell at 1; without this refill nearly the whole menu would stay
  // disabled.
  for (auto& menu : menuFlags) menu.fill(1);
  // Cleared before the checks, so a 1 left from an earlier pass does not keep today's weight
  // disabled.
  todayRecorded = 0;
  if (documentationOnly == 0) {
    DatabaseCheck();
    DailyCheck();
    LoadDatabase();
  }
  if (documentationOnly == 0 && recordCount < 4 && fewWeightsShown == 0) {
    // A lone record with weight 0 counts as no weight: the message then says 0 weights, and the
    // rules below work with 0. The size test guards the index.
    if (recordCount == 1 && weights.size() > 1 && weights[1] == 0) recordCount = 0;
    fewWeightsShown = 1;
    ShowFewWeightsMessage();
  }
  // Must stand after the load, which the record counts depend on, and before the engine, which
  // draws disabled choices in grey.
  ApplyDisablingRules();
  vga::SetPalette(0, 0);
  vga::SetBorder(0);
  RunMenuEngine();
  HideMousePointer();
  Dispatch();
}

void MenuBody(control::MenuEntry entry) {
  // A refresh keeps the texts, including the load label that ToggleDatabase has set. The test for
  // an empty title covers a refresh that comes before any start.
  if (entry == control::MenuEntry::Start || menuText[0][0].empty()) {
    menuMode = 1;
    FillMenuTexts();
  }
  MenuPass();
}

}  // namespace

void MenuStart() {
  // With a loop already running, jump back into it rather than start a second one inside it.
  // Neither call comes back to the caller.
  if (control::MenuLoopRunning()) control::JumpToMenu(control::MenuEntry::Start);
  control::RunMenuLoop(control::MenuEntry::Start, MenuBody);
}

// Works like MenuStart, but the Refresh entry lets MenuBody keep menuMode and the texts as they
// are.
void MenuRefresh() {
  if (control::MenuLoopRunning()) control::JumpToMenu(control::MenuEntry::Refresh);
  control::RunMenuLoop(control::MenuEntry::Refresh, MenuBody);
}

void ExitProgram() {
  const int drive = dos::CurrentDrive();
  // On drive A or B the program leaves the root as the current directory.
  if (drive == 0 || drive == 1) dos::ChangeDirectory("\\");
  control::EndProgram(0);
}

void ShowMenuIntro() {
  NewPanelScreen();
  messageLines[1] = "The SCALEPAD menu screen will appear next!";
  messageLines[2] = " ";
  messageLines[3] = "The menu works like most menus under Windows:";
  messageLines[4] = "   use your mouse or cursor control keys to highlight selections";
  messageLines[5] = "   make a selection with a mouse click or by pressing \"Enter\"";
  messageLines[6] = " ";
  messageLines[7] = "To end the SCALEPAD program from the Main Menu:";
  messageLines[8] = "   select \"File\" and then \"Exit SCALEPAD\"";
  boxRow = 11;
  ShowTextBox();
  PressAnyKeyPanel(27);
}
