// SCALEPAD.EXE
#include "core/startup.h"
#include "platform/control.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  host::Start(argc, argv, "SCALEPAD.EXE");
  // The exit status is RunProgram's result; StartupSequence itself never returns normally.
  return control::RunProgram([] { StartupSequence(); });
}
