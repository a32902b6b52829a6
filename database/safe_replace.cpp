/*
 * Replaces the database through a temporary file, with a backup made on the way. Errors are
 * collected in a trap while the steps run, and each step depends on the success of the one before.
 * After a failure the temporary is deleted, and the user is told either of a change by another
 * program or of the error.
 */
#include "database/safe_replace.h"

#include "core/error_handler.h"

#include "platform/dos_errors.h"
#include "platform/dos_files.h"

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

void ShowChangedMeanwhile(const std::string& databaseName) {
  ShowProblemBox({databaseName + " was changed by another program while you worked on it.",
                  "Nothing has been saved: the database stays as that program left it."});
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

bool ReplaceDatabaseFile(const std::string& databaseName, const std::string& temporaryName,
                         const std::string& backupName, const std::string& newBytes,
                         const dos::FileIdentity* readAs) {
  int code = 0;
  bool changed = false, started = false;
  {
    dos::ErrorTrap trap;
    dos::CloseAll();
    changed = trap.code == 0 && !StillTheFileRead(databaseName, readAs);
    // The order matters: until the final rename the old database is untouched,
    // and the rename itself is atomic.
    started = !changed && trap.code == 0;
    bool ok = started && WriteCommitted(temporaryName, newBytes);
    if (ok) {
      std::string oldBytes = ReadWholeFile(databaseName);
      // An empty result can mean an empty file or a failed read; the trap's code tells them apart
      // before the backup is written.
      ok = trap.code == 0 && WriteCommitted(backupName, oldBytes);
    }
    // Checked again at the last moment: the writes above take a while.
    changed = changed || (ok && trap.code == 0 && !StillTheFileRead(databaseName, readAs));
    ok = ok && !changed && trap.code == 0 && dos::Replace(temporaryName, databaseName);
    code = trap.code;
    // A step may return false without leaving a code. Without this one the test below would take
    // the failure for success.
    if (!ok && !changed && code == 0) code = dos::kDeviceIoError;
  }
  if (code == 0 && !changed) return true;
  {
    dos::ErrorTrap cleanup;  // the temporary may not exist; that is fine
    dos::CloseAll();
    // If the work stopped before the temporary was written, nothing under that name is touched.
    if (started) dos::Delete(temporaryName);
  }
  if (changed)
    ShowChangedMeanwhile(databaseName);
  else
    dos::RaiseError(code);
  return false;
}
