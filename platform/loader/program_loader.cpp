// Loading another program in place of this one.
#include "platform/loader/program_loader.h"

#include <string>

#include "platform/dos/command_processor.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/loader/state_handoff.h"

namespace loader {

void LoadInPlace(std::string_view dosPath, std::string_view tail) {
  commands::Program program;
  if (int error = commands::FindProgram(dosPath, program, true); error != 0) {
    dos::RaiseError(error);
    return;
  }
  // A batch file has no image to load, so its lines are run instead; control comes back here only
  // when that failed.
  if (program.batch) {
    RunCommandLine(std::string(dosPath) + " " + std::string(tail));
    return;
  }
  dos::CloseAll();
  // Returns only on failure, with an errno value; the files closed above stay closed.
  int err = handoff::ExecInPlace(program.executable, commands::SplitWords(tail));
  dos::RaiseError(dos::ErrorFromErrno(err));
}

}  // namespace loader
