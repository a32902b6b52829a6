// Replacing SCALEPAD.DTA by a rebuilt file so that at every instant the
// database is either the whole old file or the whole new one.
#pragma once

#include <string>

#include "platform/dos_file_identity.h"

// The whole content of a file, read as bytes (file number 15, closed again).
// Errors go to the caller's trap or the global handler; "" then.
std::string ReadWholeFile(const std::string& dosName);

// Writes newBytes under temporaryName and commits it, writes backupName as a
// committed byte-for-byte copy of databaseName (which still stands), then
// moves the temporary over databaseName in one atomic rename. Closes all
// files first. On the first failure the temporary is removed, the database is
// left as it was and the error goes to the global handler; returns false.
// With `readAs`, the identity the caller took when it read the database:
// when the database is no longer that file (another program replaced or
// changed it meanwhile), nothing is replaced, the user is told, and false.
bool ReplaceDatabaseFile(const std::string& databaseName, const std::string& temporaryName,
                         const std::string& backupName, const std::string& newBytes,
                         const dos::FileIdentity* readAs = nullptr);
