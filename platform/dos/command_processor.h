// The command processor's pieces that the program loader shares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace commands {

// The words of a command tail, split at blanks and tabs.
std::vector<std::string> SplitWords(std::string_view text);

struct Program {
  std::string hostFile;    // the DOS file on its host drive
  std::string executable;  // what runs (empty for a batch file)
  bool batch = false;
};

// Finds the program a command names: with an extension as given, else
// ".EXE", then ".BAT". Returns 0, or the DOS error number (53 when there is
// no such file, 70 when it cannot be run).
int FindProgram(std::string_view dosName, Program& program, bool extensionGiven);

// True when the last path component of a DOS name has an extension.
bool HasExtension(std::string_view dosName);

}  // namespace commands
