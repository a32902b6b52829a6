// Loading another program in place of this one.
#include "platform/program_loader.h"

#include <string>

#include "platform/command_processor.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/state_handoff.h"

namespace loader {

void LoadInPlace(std::string_view dosPath, std::string_view tail) {
  commands::Program program;
  if (int error = commands::FindProgram(dosPath, program, true); error != 0) {
    dos::RaiseError(error);
    return;
  }
  // A batch file can't be executed directly, so its path and tail are joined with a blank into one
  // command line. RunCommandLine reports its own failure.
  if (program.batch) {
    RunCommandLine(std::string(dosPath) + " " + std::string(tail));
    return;
  }
  // ExecInPlace comes back only on failure, so a caller that regains control finds its files
  // already closed.
  dos::CloseAll();
  int err = handoff::ExecInPlace(program.executable, commands::SplitWords(tail));
  dos::RaiseError(dos::ErrorFromErrno(err));
}

}  // namespace loader
