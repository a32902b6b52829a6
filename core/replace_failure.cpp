/*
 * Turns the outcome of a database save into what the user sees, handing the failed step's code and
 * cause to the error handler.
 */
#include "core/replace_failure.h"

#include "core/error_handler.h"

void ShowReplaceFailure(const ReplaceResult& result, const std::string& databaseName, const std::string& backupName) {
  switch (result.outcome) {
    case ReplaceOutcome::Replaced: return;
    case ReplaceOutcome::ChangedMeanwhile:
      // ShowProblemBox returns after a key, so the caller carries on, whereas ReportFileError in
      // the cases below closes all files and ends the program.
      ShowProblemBox({databaseName + " was changed by another program while you worked on it.",
                      "Nothing has been saved: the database stays as that program left it."});
      return;
    case ReplaceOutcome::BackupIsDatabase:
      ReportFileError(result.code, result.cause,
                      {"Nothing was saved: " + databaseName + " is left as it was,",
                       "and " + backupName + " now holds the same (the backup before is gone)."});
      return;
    case ReplaceOutcome::Unchanged:
      ReportFileError(result.code, result.cause,
                      {"Nothing was saved: " + databaseName + " and " + backupName, "are left as they were."});
      return;
  }
}
