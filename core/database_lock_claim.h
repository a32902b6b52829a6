// The database lock, claimed for this run of SCALEPAD.
#pragma once

// Claims the current directory, where the user's database lives, for this
// run. When another copy of SCALEPAD holds it, shows that SCALEPAD is
// already running, waits for a key and ends the program, with no file read
// or written. When the folder cannot be locked at all, the run goes on.
void ClaimDatabaseLock();
