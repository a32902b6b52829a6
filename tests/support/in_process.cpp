/*
 * Starts the program's host layer inside the test's own process, passing the options through
 * environment variables that are set before host::Start and the Reload calls.
 */
#include "tests/support/in_process.h"

#include <cstdlib>

#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"
#include "platform/host.h"
#include "platform/printer/printer_port.h"

namespace testing_support {
namespace {

// Unsetting on empty keeps a value from an earlier start in this process from carrying over.
void SetOrUnset(const char* name, const std::string& value) {
  if (value.empty()) unsetenv(name);
  else setenv(name, value.c_str(), 1);
}

}  // namespace

void StartHeadless(const HeadlessStart& start) {
  setenv("SCALEPAD_VIDEO", "headless", 1);
  SetOrUnset("SCALEPAD_INPUT", start.script);
  SetOrUnset("SCALEPAD_SNAPSHOTS", start.snapshots);
  SetOrUnset("SCALEPAD_DATE", start.date);
  if (start.mouse) unsetenv("SCALEPAD_MOUSE");
  else setenv("SCALEPAD_MOUSE", "none", 1);
  // Set last, so an entry here overrides the variables above.
  for (const auto& [name, value] : start.settings) setenv(name.c_str(), value.c_str(), 1);
  fault::Reload();
  // argv needs writable characters, and start is const.
  std::string program = start.program;
  char* argv[] = {program.data(), nullptr};
  host::Start(1, argv, start.program.c_str());
  drives::Reload();
  ports::Reload();
}

void HeadlessTest::StartOnScript(const std::string& script, HeadlessStart start) {
  start.script = scratch / "script.txt";
  WriteFile(start.script, script);
  StartHeadless(start);
}

}  // namespace testing_support
