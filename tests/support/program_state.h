// Program globals back to their values at a program's start, so that a test
// run in the same process as others sees nothing an earlier one left.
#pragma once

namespace testing_support {

// The screen toolkit's state: the mouse, the last key, the message lines
// and the panel parameters (for tests on the screen library alone).
void ResetScreenState();
// The main program's state (the screen toolkit's with it): the run's mode
// flags, the graphs' flags and the names kept across steps.
void ResetProgramState();

}  // namespace testing_support
