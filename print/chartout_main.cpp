// CHARTOUT.EXE
#include "platform/control.h"
#include "platform/host.h"
#include "print/chartout.h"

// Starts the host, then lets RunProgram run ChartoutMain and supply the exit code.
int main(int argc, char** argv) {
  host::Start(argc, argv, "CHARTOUT.EXE");
  return control::RunProgram([] { ChartoutMain(); });
}
