// Kept apart from the main program's reset, so that the tests of the screen
// library link without the main program.
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"
#include "tests/support/program_state.h"

namespace testing_support {

void ResetScreenState() {
  mousePresent = 0;
  key.clear();
  for (auto& line : messageLines) line.clear();
  sharedPanel = PanelParameters{};
}

}  // namespace testing_support
