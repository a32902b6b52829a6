#include "database/safe_replace.h"

#include "platform/dos_errors.h"
#include "platform/dos_files.h"

namespace {

constexpr int kScratchFile = 15;

bool WriteCommitted(const std::string& dosName, const std::string& bytes) {
  if (!dos::Open(kScratchFile, dosName, dos::OpenMode::Output)) return false;
  bool ok = dos::Write(kScratchFile, bytes) && dos::Commit(kScratchFile);
  dos::Close(kScratchFile);
  return ok;
}

}  // namespace

std::string ReadWholeFile(const std::string& dosName) {
  std::string bytes;
  if (!dos::Open(kScratchFile, dosName, dos::OpenMode::Binary)) return bytes;
  std::int64_t length = dos::Length(kScratchFile);
  if (length > 0 && !dos::ReadBytes(kScratchFile, 0, std::size_t(length), bytes)) bytes.clear();
  dos::Close(kScratchFile);
  return bytes;
}

bool ReplaceDatabaseFile(const std::string& databaseName, const std::string& temporaryName,
                         const std::string& backupName, const std::string& newBytes) {
  int code = 0;
  {
    dos::ErrorTrap trap;
    dos::CloseAll();
    // The order matters: until the final rename the old database is untouched,
    // and the rename itself is atomic.
    bool ok = WriteCommitted(temporaryName, newBytes);
    if (ok) {
      std::string oldBytes = ReadWholeFile(databaseName);
      ok = trap.code == 0 && WriteCommitted(backupName, oldBytes);
    }
    ok = ok && trap.code == 0 && dos::Replace(temporaryName, databaseName);
    code = trap.code;
    if (!ok && code == 0) code = dos::kDeviceIoError;
  }
  if (code == 0) return true;
  {
    dos::ErrorTrap cleanup;  // the temporary may not exist; that is fine
    dos::CloseAll();
    dos::Delete(temporaryName);
  }
  dos::RaiseError(code);
  return false;
}
