// Replacing SCALEPAD.DTA by a rebuilt file so that at every instant the
// database is either the whole old file or the whole new one, and its backup
// either the whole backup before or the whole old database.
#pragma once

#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_identity.h"

// The whole content of a file, read as bytes (file number 15, closed again).
// Errors go to the caller's trap or the global handler; "" then.
std::string ReadWholeFile(const std::string& dosName);

enum class ReplaceOutcome {
  Replaced,          // the new database stands; the backup is the old database
  Unchanged,         // a step failed: the database and the backup are as they were
  BackupIsDatabase,  // a step failed: the database is as it was; the backup is now it too
  ChangedMeanwhile,  // the database is no longer the file read: nothing was done
};

// What a replace did; the caller says it in its own way (a message box, a
// line on the terminal).
struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Unchanged;
  int code = 0;  // the error of the failing step
  dos::ErrorCause cause;  // the file and the host's reason of that error
};

// Writes newBytes under temporaryName and forces it to the disk; gives the
// old database the backup's name (a second name for the same file, or a
// forced copy where the file system has no such names), and moves the
// temporary over the database; the folder is forced once at the end. Closes
// all files first; reports nothing itself (its errors stay in a local trap).
// With `readAs`, the identity the caller took when it read the database: a
// database that is no longer that file is not replaced.
ReplaceResult ReplaceKeepingBackup(const std::string& databaseName, const std::string& temporaryName,
                                   const std::string& backupName, const std::string& newBytes,
                                   const dos::FileIdentity* readAs = nullptr);
