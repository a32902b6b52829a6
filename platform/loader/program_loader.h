// DOS program loading: another program in place of this one, and command
// lines run through a command processor of our own (no host shell ever sees
// them).
#pragma once

#include <string>
#include <string_view>

namespace loader {

// Loads the program at `dosPath` (for example "c:\brodmark\scalepad\chartout.exe")
// in place of this one with the command tail `tail`. The display (mode,
// planes, palette, DAC, cursor, window position) and the headless script's
// position survive. All files are closed first. Returns only on failure,
// after reporting the error (53 when the program is missing).
void LoadInPlace(std::string_view dosPath, std::string_view tail);

// Runs a command line as the command processor would and ends this program
// when it ends: a program path with its tail, or a .BAT file whose lines
// (drive changes, CD, programs) run in turn. The display is handed on as
// for LoadInPlace. Returns only on failure, after reporting the error.
void RunCommandLine(std::string_view commandLine);

}  // namespace loader
