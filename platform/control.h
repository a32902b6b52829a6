// Leaving the current flow of the program: ending it, or going back to the
// menu from wherever it runs. These are the non-local exits that the error
// handler and the menu's "return to the menu" need; program code calls them
// and never catches anything itself.
#pragma once

#include <functional>

namespace control {

// Ends the program normally: files are closed, the display is released and
// the process exits with the status (0 for every normal end).
[[noreturn]] void EndProgram(int status = 0);

enum class MenuEntry { Start, Refresh };

// Runs the menu loop body repeatedly; JumpToMenu, called anywhere below it,
// abandons what runs and starts the body again with the entry it names.
// The body receives the entry it is started with.
[[noreturn]] void RunMenuLoop(MenuEntry first, const std::function<void(MenuEntry)>& body);
bool MenuLoopRunning();
// Only valid while RunMenuLoop is active.
[[noreturn]] void JumpToMenu(MenuEntry entry);

// Runs a program's body and turns EndProgram into the process's exit status.
// Used by the two programs' main functions only.
int RunProgram(const std::function<void()>& body);

}  // namespace control
