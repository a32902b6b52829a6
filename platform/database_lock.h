// One copy of SCALEPAD per database: an exclusive lock on the folder that
// holds the database, kept for the whole run and across the loading of
// another program in this one's place (the print cycle is one holder).
#pragma once

#include <string>

enum class DatabaseLock { Held, TakenByAnother, Failed };

// Takes (or confirms that this process already holds) the lock of the
// database folder whose host path is given; held until the process ends
// (and across the hand-off to the program loaded in its place).
DatabaseLock LockDatabaseFolder(const std::string& hostFolder);

namespace database_lock {

// Takes over the locks handed on by the program that loaded this one, so
// that they are held (and handed on again) without being asked for.
void AdoptHandedOn();
// Just before another program is started in this one's place, or as a
// child this one waits for: the locks stay open across its start and are
// named in its environment.
void HandOn();
// After that start failed, or the child ended: the locks are private again.
void KeepPrivate();

}  // namespace database_lock
