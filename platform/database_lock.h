// One writer at a time for the database folder: an advisory lock on the
// folder itself, held until the process ends.
#pragma once

#include <string>

enum class DatabaseLock { Held, TakenByAnother, Failed };

// Locks the host folder that holds SCALEPAD.DTA. Held: this process has the
// lock until it ends; TakenByAnother: another process holds it.
DatabaseLock LockDatabaseFolder(const std::string& hostFolder);
