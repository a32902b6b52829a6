// The menu's message for a save of the database that did not go through.
#pragma once

#include <string>

#include "database/safe_replace.h"

// Shows what `result` kept of `databaseName` and `backupName`: a failed step
// through the error handler's message, which then goes on as the handler
// does; a database changed meanwhile in a box of its own.
void ShowReplaceFailure(const ReplaceResult& result, const std::string& databaseName, const std::string& backupName);
