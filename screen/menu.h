// The menu mode.
#pragma once

#include <array>
#include <string>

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
