#include "tests/support/in_process.h"

#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/host.h"

namespace testing_support {

void StartHeadless(const std::string& script, const std::string& snapshots, const std::string& date,
                   bool mouse) {
  setenv("SCALEPAD_VIDEO", "headless", 1);
  setenv("SCALEPAD_INPUT", script.c_str(), 1);
  setenv("SCALEPAD_SNAPSHOTS", snapshots.c_str(), 1);
  setenv("SCALEPAD_DATE", date.c_str(), 1);
  if (mouse) unsetenv("SCALEPAD_MOUSE");
  else setenv("SCALEPAD_MOUSE", "none", 1);
  fault::Reload();
  char program[] = "SCALEPAD.EXE";
  char* argv[] = {program, nullptr};
  host::Start(1, argv, "SCALEPAD.EXE");
}

}  // namespace testing_support
