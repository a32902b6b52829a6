// The start-up sequence and command-word dispatch of the main program.
#pragma once

#include <string>

// The whole run; never returns normally.
void StartupSequence();
// The menu's "Today's Weight": continues the sequence at its database check
// with menuMode set and returns when the sequence returns to the menu.
void ContinueAtTodaysWeight();
// Returns only when SCALEPAD.DTA exists in the current directory with its
// header records.
void DatabaseCheck();
void TitleBox();
