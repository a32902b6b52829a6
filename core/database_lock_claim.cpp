/*
 * Locks the current directory for this run, after the graphics check because a refusal is drawn as
 * panels, and before command dispatch, which may already open files.
 */
#include "core/database_lock_claim.h"

#include <cstdio>

#include "core/startup.h"
#include "core/state.h"
#include "platform/control.h"
#include "platform/dos/database_lock.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

[[noreturn]] void ShowAlreadyRunning() {
  TitleBox();
  SetMessageLines({"SCALEPAD is already running with the database in this directory.",
                   "Please go on in that copy of SCALEPAD, or end it first:",
                   "two copies at once could lose a weight you entered."});
  // TitleBox leaves boxRow at 3, so without this the message would be drawn over the title.
  boxRow = 12;
  ShowTextBox();
  PressAnyKeyPanel(20, "press any key to exit");
  control::EndProgram();
}

}  // namespace

void ClaimDatabaseLock() {
  database_lock::Answer lock = database_lock::Claim(".");
  if (lock == database_lock::Answer::TakenByAnother) ShowAlreadyRunning();
  if (lock == database_lock::Answer::Failed)
    std::fprintf(stderr, "SCALEPAD: the database folder cannot be locked against a second copy\n");
}
