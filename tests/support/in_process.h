// Running program code inside a test process on the headless backend.
#pragma once

#include <string>

namespace testing_support {

// Starts the headless backend as SCALEPAD.EXE would be started, on the
// script file `script`, with snapshots into `snapshots`, the DOS date `date`
// and a mouse driver or none. Fault-injection settings are read afresh.
void StartHeadless(const std::string& script, const std::string& snapshots, const std::string& date,
                   bool mouse = false);

}  // namespace testing_support
