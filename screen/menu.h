// The menu mode.
#pragma once

#include <array>
#include <string>

// A cell of menuText and menuFlags as one number: menu * 100 + item. Menu 0
// is the control menu; item 0 of menus 1..3 is the push button under them.
constexpr int MenuCell(int menu, int item) { return menu * 100 + item; }
enum MenuCells : int {
  kControlMenu = MenuCell(0, 0),
  kTodaysWeightButton = MenuCell(1, 0),
  kFileLoadDatabase = MenuCell(1, 1),
  kFileChangeName = MenuCell(1, 2),
  kFileSynchronise = MenuCell(1, 3),
  kFileExit = MenuCell(1, 4),
  kDisplayGraphButton = MenuCell(2, 0),
  kWeightsToday = MenuCell(2, 1),
  kWeightsNewGoal = MenuCell(2, 2),
  kWeightsRemoveLast = MenuCell(2, 3),
  kWeightsEditTable = MenuCell(2, 4),
  kWeightsSynchronise = MenuCell(2, 5),
  kWeightsProfile = MenuCell(2, 6),
  kWeightsExport = MenuCell(2, 7),
  kNewGoalButton = MenuCell(3, 0),
  kGraphsDaily = MenuCell(3, 1),
  kGraphsLast10 = MenuCell(3, 2),
  kGraphsLast30 = MenuCell(3, 3),
  kGraphsLast90 = MenuCell(3, 4),
  kGraphsAll = MenuCell(3, 5),
  kGraphsRange = MenuCell(3, 6),
  kGraphsSample = MenuCell(3, 7),
  kHelpFirst = MenuCell(4, 1),
  kHelpLast = MenuCell(4, 7),
};

extern std::array<std::array<std::string, 21>, 5> menuText;
extern std::array<std::string, 4> buttonText;  // 1..3
extern std::array<std::array<unsigned char, 21>, 5> menuFlags;
extern int fewWeightsShown;

// Enters the menu (sets menuMode); never returns. Called from inside a
// running menu it abandons what runs and starts the menu afresh.
[[noreturn]] void MenuStart();
// The menu's loop head; every menu function that "returns to the menu" from
// deep inside calls this. Never returns.
[[noreturn]] void MenuRefresh();
void RunMenuEngine();
// The menu texts and button labels as the menu is entered.
void FillMenuTexts();
// Clears the cells of menuFlags that the database state and the mode
// disable (the cells start at 1).
void ApplyDisablingRules();
void ShowMenuIntro();
[[noreturn]] void ExitProgram();
