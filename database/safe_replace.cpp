#include "database/safe_replace.h"

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"

namespace {

constexpr int kScratchFile = 15;

// True means the bytes were written and committed; the file is closed on either result.
bool WriteCommitted(const std::string& dosName, const std::string& bytes) {
  if (!dos::Open(kScratchFile, dosName, dos::OpenMode::Output)) return false;
  bool ok = dos::Write(kScratchFile, bytes) && dos::Commit(kScratchFile);
  dos::Close(kScratchFile);
  return ok;
}

bool StillTheFileRead(const std::string& databaseName, const dos::FileIdentity* readAs) {
  return readAs == nullptr || dos::IdentityOf(databaseName) == *readAs;
}

// The name the old database takes on its way to the backup's name:
// SCALEPAD.BKK -> SCALEPAD.$KK.
std::string StagingName(const std::string& backupName) {
  std::string name = backupName;
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 1 < name.size()) name[dot + 1] = '$';
  else name += ".$";
  return name;
}

// Removes a file when it is there; a missing file is no error.
void RemoveIfThere(const std::string& dosName) {
  if (dos::IdentityOf(dosName).size < 0) return;
  dos::ErrorTrap quiet;
  dos::Delete(dosName);
}

}  // namespace

std::string ReadWholeFile(const std::string& dosName) {
  std::string bytes;
  if (!dos::Open(kScratchFile, dosName, dos::OpenMode::Binary)) return bytes;
  std::int64_t length = dos::Length(kScratchFile);
  // A failed read must not hand back part of a file, so the buffer is emptied.
  if (length > 0 && !dos::ReadBytes(kScratchFile, 0, std::size_t(length), bytes)) bytes.clear();
  dos::Close(kScratchFile);
  return bytes;
}

ReplaceResult ReplaceKeepingBackup(const std::string& databaseName, const std::string& temporaryName,
                                   const std::string& backupName, const std::string& newBytes,
                                   const dos::FileIdentity* readAs) {
  ReplaceResult result;
  const std::string staging = StagingName(backupName);
  bool backupReplaced = false;
  {
    dos::ErrorTrap trap;
    dos::CloseAll();
    if (trap.code == 0 && !StillTheFileRead(databaseName, readAs)) return {ReplaceOutcome::ChangedMeanwhile, 0, {}};
    RemoveIfThere(staging);  // left by an interrupted save
    bool ok = trap.code == 0 && WriteCommitted(temporaryName, newBytes);
    if (ok) {
      int linkError = 0;
      dos::ErrorCause linkCause;
      {
        dos::ErrorTrap link;
        dos::Link(databaseName, staging);
        linkError = link.code;
        linkCause = link.cause;
      }
      // Without links the old database is copied, forced to the disk first.
      if (linkError == dos::kAdvancedFeatureUnavailable) ok = WriteCommitted(staging, ReadWholeFile(databaseName));
      else if (linkError != 0) {
        dos::RaiseError(linkError);
        trap.cause = linkCause;
      }
      ok = ok && trap.code == 0;
    }
    // Checked again at the last moment: the writes above take a while.
    if (ok && !StillTheFileRead(databaseName, readAs)) result.outcome = ReplaceOutcome::ChangedMeanwhile;
    ok = ok && result.outcome != ReplaceOutcome::ChangedMeanwhile;
    // The old database takes the backup's name before the new one takes its
    // own: whenever the new database stands, the backup is the old one.
    backupReplaced = ok && dos::Replace(staging, backupName, false) && trap.code == 0;
    ok = backupReplaced && dos::Replace(temporaryName, databaseName) && trap.code == 0;
    if (ok) {
      // A backup that was already a second name of the database (a save
      // stopped between its two renames) leaves the staging name standing.
      RemoveIfThere(staging);
      return {ReplaceOutcome::Replaced, 0, {}};
    }
    result.code = trap.code != 0 ? trap.code : dos::kDeviceIoError;
    result.cause = trap.cause;
  }
  RemoveIfThere(temporaryName);
  RemoveIfThere(staging);
  if (result.outcome == ReplaceOutcome::ChangedMeanwhile) {
    result.code = 0;
    return result;
  }
  result.outcome = backupReplaced ? ReplaceOutcome::BackupIsDatabase : ReplaceOutcome::Unchanged;
  return result;
}
