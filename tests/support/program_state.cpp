/*
 * Clears the screen toolkit's state first and then the main program's globals one by one, so a new
 * global that must not outlive a test needs its line here.
 */
#include "tests/support/program_state.h"

#include "core/daily.h"
#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"

namespace testing_support {

void ResetProgramState() {
  ResetScreenState();
  menuMode = 0;
  exampleDatabase = 0;
  documentationOnly = 0;
  todayRecorded = 0;
  databaseFound = 0;
  firstRun = 0;
  savedDirectory.clear();
  commandLine.clear();
  driveLetter.clear();
  enteredWeight = 0;
  showActual = 0;
  sampleMode = 0;
  embeddedGraph = 0;
  skipStatistics = 0;
}

}  // namespace testing_support
