// Independent readers run as commands: a shell command's output, whether a
// reader is installed, and a file converted by LibreOffice Calc headless.
#pragma once

#include <string>

#include "tests/support/run_program.h"

namespace testing_support {

// Runs the command through the shell; its standard output, and its status.
std::string RunCommand(const std::string& command, int& status);
// True when the shell command succeeds (a reader is installed).
bool CommandAvailable(const std::string& check);
// Converts dir/file with LibreOffice Calc into `format` ("csv", "dif");
// the converted file's bytes.
std::string CalcConvert(const TempDir& dir, const std::string& file, const std::string& format);

}  // namespace testing_support
