/*
 * Imports a weight log into the database and exports the database as dated CSV, both as commands
 * that print their result and return 0 or 1. An import reads and checks everything in memory
 * first: the log, the lock, the old records or a new header, then the merge. Only a merge that
 * adds days reaches the disk, through a temporary file. An export enters the same folder, respects
 * the same lock and reads records the same way, but writes only to the file the user names.
 * Helpers hand DOS error codes back through an error argument, and the two commands turn them into
 * messages.
 */
#include "export/data_commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "database/safe_replace.h"
#include "export/dated_csv.h"
#include "install/install_directory.h"
#include "platform/database_lock.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"

namespace {

const char* const kDatabase = "SCALEPAD.DTA";
const char* const kBackup = "SCALEPAD.BKK";
const char* const kTemporary = "BRODMARK.$$$";
// 16 shifted left by 20 is 16,777,216 bytes, the limit handed to ReadRegular for a log.
constexpr std::size_t kMaxLogBytes = 16u << 20;
constexpr int kScratchFile = 15;

// Returns 1 so that a command can print its reason and leave in a single return statement.
int Refuse(const std::string& message) {
  std::printf("scalepad: %s\n", message.c_str());
  return 1;
}

std::string DosError(int code) {
  switch (code) {
    case dos::kDiskFull: return "the disk is full";
    case dos::kPermissionDenied: return "permission denied (write-protected?)";
    case dos::kPathNotFound: return "path not found";
    case dos::kFileNotFound: return "file not found";
    default: return "DOS error " + std::to_string(code);
  }
}

std::string DosName(const char* name) { return InstalledFile(name); }

// Makes the install folder the current directory; false when SCALEPAD has
// not been installed there.
bool EnterFolder() {
  // The trap collects the code of a failing DOS call, so a missing folder becomes a plain false.
  // Drives count from 0 for A, so 2 is drive C.
  dos::ErrorTrap trap;
  return dos::SetCurrentDrive(2) && dos::ChangeDirectory(kInstallDirectory) && trap.code == 0;
}

// The database as a plain file; `odd` is the refusal when the name holds a
// link, device, socket, FIFO or folder instead.
bool DatabaseExists(int& error, std::string& odd) {
  std::vector<std::string> lines = OddDatabaseLines(kDatabase, DosName(kDatabase));
  for (const std::string& line : lines) odd += (odd.empty() ? "" : " ") + line;
  // Returns before the open, so an odd name is never opened and error keeps the caller's value.
  // Callers must look at odd before they trust the result.
  if (!odd.empty()) return false;
  dos::ErrorTrap trap;
  bool found = dos::Open(kScratchFile, kDatabase, dos::OpenMode::Input);
  dos::Close(kScratchFile);
  // A missing file is a normal answer: false with error 0, which lets an import create a database.
  // Another code must stop the import, or a database that merely could not be opened would be
  // treated as absent.
  error = trap.code == dos::kFileNotFound ? 0 : trap.code;
  return found;
}

// Records 1..end of the database, each 15 bytes.
bool ReadDatabaseRecords(std::vector<std::string>& records, int& error) {
  dos::ErrorTrap trap;
  exampleDatabase = 0;
  OpenDatabase();
  // The end is read only after a clean open, and the loop stops at the first failing record. On
  // false, records may hold part of the database and must not be used.
  int end = trap.code == 0 ? ReadLogicalEnd() : 0;
  for (int r = 1; r <= end && trap.code == 0; ++r) records.push_back(ReadRecord(r));
  dos::CloseAll();
  error = trap.code;
  return error == 0;
}

int Today() {
  std::string today = TodayText();
  // Goes through the same conversion as record dates, so the log's days and today can be compared
  // as numbers.
  return DayFromRecordDate(today);
}

// The header records of a new database, as the profile dialog writes them.
bool NewDatabaseHeader(const ImportRequest& request, std::vector<std::string>& records, std::string& why) {
  std::string name = Trim(request.name);
  // The limit of 15 is the length of one record, since the name fills record 3 by itself. Blanks
  // around the name are trimmed first and do not count.
  if (name.empty() || name.size() > 15) {
    why = "--name must have 1 to 15 characters";
    return false;
  }
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      why = "--name may hold only printable ASCII characters";
      return false;
    }
  const std::string& goal = request.goal;
  // At most three digits reach stoi, so it can neither throw nor overflow. Other text counts as 0
  // and fails the range test below: "95.5" is refused, while "095" gives 95.
  bool digits = !goal.empty() && goal.size() <= 3 && goal.find_first_not_of("0123456789") == std::string::npos;
  int pounds = digits ? std::stoi(goal) : 0;
  if (pounds < kLowestPounds || pounds > kHighestPounds) {
    why = "--goal must be a whole number of pounds from 90 to 500";
    return false;
  }
  std::string goalField = NumberText(pounds);
  goalField.resize(4, ' ');
  // Record 1 holds the last record number, 3 while there are no weights. The goal's 4 characters
  // and 11 blanks fill the 15 bytes of record 2.
  records = {"3", goalField + std::string(11, ' '), name};
  return true;
}

// A new database: written whole under the temporary name, then renamed.
bool WriteNewDatabase(const std::string& bytes, int& error) {
  dos::ErrorTrap trap;
  // The chain stops at the first failing step. The bytes are committed before the rename, so the
  // database name appears only after the whole file was written.
  bool ok = dos::Open(kScratchFile, kTemporary, dos::OpenMode::Output) && dos::Write(kScratchFile, bytes) &&
            dos::Commit(kScratchFile);
  // Closed whether or not the write worked, and before the rename. An error from the close also
  // blocks the rename, through trap.code.
  dos::Close(kScratchFile);
  ok = ok && trap.code == 0 && dos::Replace(kTemporary, kDatabase);
  error = trap.code;
  if (!ok) {
    // The first error is already saved, and this second trap keeps a failing delete from hiding
    // it. A failure that left no code is reported as a device I/O error, so the caller never sees
    // 0.
    dos::ErrorTrap cleanup;
    dos::Delete(kTemporary);
    if (error == 0) error = dos::kDeviceIoError;
  }
  return ok;
}

// For a database that already exists: the old file is kept under the backup name. Success needs
// both a true result and no trapped error.
bool ReplaceDatabase(const std::string& bytes, int& error) {
  dos::ErrorTrap trap;
  bool ok = ReplaceDatabaseFile(kDatabase, kTemporary, kBackup, bytes);
  error = trap.code;
  return ok && error == 0;
}

// Combines the counts from reading the log with those from the merge. It runs before the write, so
// the counts describe what was found, not what has been saved.
void PrintSummary(const ImportRequest& request, const WeightLog& log, const LogMerge& merge) {
  std::printf("read: %d rows from %s (dates %s)\n", log.rowsRead, request.file.c_str(), log.dateOrder.c_str());
  if (log.convertedFromKilograms > 0)
    std::printf("converted: %d weights from kilograms, rounded to whole pounds\n", log.convertedFromKilograms);
  if (log.roundedPounds > 0) std::printf("rounded: %d weights to whole pounds\n", log.roundedPounds);
  std::printf("days added: %d\n", merge.added);
  std::printf("days skipped: %d already in the database, %d a second weight of a day\n", merge.alreadyThere,
              log.secondOfDay);
  std::printf("out of range: %d weights outside %d to %d lbs\n", log.outOfRange, kLowestPounds, kHighestPounds);
  if (log.withoutWeight > 0) std::printf("without a weight: %d rows\n", log.withoutWeight);
  if (log.dateOutside > 0) std::printf("dates outside 01-01-1980 to today: %d rows\n", log.dateOutside);
}

}  // namespace

int ImportWeightLog(const ImportRequest& request) {
  std::string bytes, why;
  if (!hostfile::ReadRegular(request.file, kMaxLogBytes, bytes, why))
    return Refuse(request.file + " " + why + "; nothing was changed");
  if (!EnterFolder())
    return Refuse(std::string("SCALEPAD is not installed in ") + kInstallDirectory +
                  ": run \"scalepad install\" first; nothing was changed");
  // One place takes the lock: before the database is read, held to the end.
  database_lock::Answer lock = database_lock::Claim(kInstallDirectory);
  if (lock == database_lock::Answer::TakenByAnother)
    return Refuse("SCALEPAD is running: end it first; nothing was changed");
  // An import replaces the database, so it goes on only with the lock in hand; failing to get an
  // answer is not enough.
  if (lock != database_lock::Answer::Held)
    return Refuse(std::string("cannot lock ") + kInstallDirectory + "; nothing was changed");

  // Today is passed as the latest day to accept. An error in the log ends the import before the
  // database is opened.
  WeightLog log = ReadWeightLog(bytes, request.unit, Today());
  if (!log.error.empty()) return Refuse(request.file + ": " + log.error + "; nothing was changed");

  int error = 0;
  std::string odd;
  bool exists = DatabaseExists(error, odd);
  if (!odd.empty()) return Refuse(odd);
  if (error != 0) return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; nothing was changed");
  std::vector<std::string> records;
  if (exists) {
    if (!ReadDatabaseRecords(records, error))
      return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; nothing was changed");
    if (!request.name.empty() || !request.goal.empty())
      std::printf("note: --name and --goal are for a new database; %s keeps its own\n", kDatabase);
  } else {
    if (request.name.empty() || request.goal.empty())
      return Refuse(std::string("there is no ") + DosName(kDatabase) +
                    " yet: start SCALEPAD once first, or give --name NAME --goal LBS to create it");
    if (!NewDatabaseHeader(request, records, why)) return Refuse(why + "; nothing was changed");
  }

  // Works in memory: records supplies the old or new header and the known days, and merge.bytes is
  // the complete file to write.
  LogMerge merge = MergeWeightLog(records, log.days);
  PrintSummary(request, log, merge);
  // Nothing new means no write at all. Importing the same log twice thus leaves the backup from
  // the first run in place, and a log without usable days creates no empty database. Both count as
  // success.
  if (merge.added == 0) {
    std::printf("written: nothing; %s %s\n", DosName(kDatabase).c_str(),
                exists ? "is left as it was" : "was not created");
    return 0;
  }
  // A new database has no old file to keep, so it takes the path without a backup.
  bool ok = exists ? ReplaceDatabase(merge.bytes, error) : WriteNewDatabase(merge.bytes, error);
  if (!ok) return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; the database is left as it was");
  if (exists)
    std::printf("written: %s (the old file kept as %s)\n", DosName(kDatabase).c_str(), DosName(kBackup).c_str());
  else
    std::printf("written: %s (new)\n", DosName(kDatabase).c_str());
  return 0;
}

int ExportDatedCsv(const std::string& file) {
  int error = 0;
  std::string odd;
  // If the folder cannot be entered, the database check is skipped and exists is false, so the
  // refusal below covers that case too.
  bool exists = EnterFolder() && DatabaseExists(error, odd);
  if (!odd.empty()) return Refuse(odd);
  if (!exists)
    return Refuse(std::string("there is no ") + DosName(kDatabase) + " to export");
  // Only a lock held by another stops an export. An import insists on holding it, because it
  // replaces the database.
  if (database_lock::Claim(kInstallDirectory) == database_lock::Answer::TakenByAnother)
    return Refuse("SCALEPAD is running: end it first; nothing was exported");
  // The export never lands among the program's own files (over the database,
  // say): the DOS names there are matched without regard to case.
  std::optional<std::string> folder = dos::HostPath(kInstallDirectory);
  if (folder && hostfile::InFolder(file, *folder))
    return Refuse(file + " is in " + kInstallDirectory + ", the program's own folder: choose another place");
  std::vector<std::string> records;
  if (!ReadDatabaseRecords(records, error)) return Refuse(DosName(kDatabase) + ": " + DosError(error));
  // Drops the three header records so that only weights reach the CSV. The min keeps the erase
  // within a short file: 10 records leave 7, and 2 leave none.
  records.erase(records.begin(), records.begin() + std::min<std::size_t>(3, records.size()));
  DatedCsv csv = DatedCsvText(records);
  std::string why;
  if (!hostfile::WriteReplacing(file, csv.text, why)) return Refuse(file + " " + why);
  std::printf("exported: %d weights to %s", csv.rows, file.c_str());
  if (csv.noWeightMarks > 0) std::printf(" (%d no-weight marks left out)", csv.noWeightMarks);
  std::printf("\n");
  if (csv.unreadable > 0) std::printf("left out: %d records whose date cannot be read\n", csv.unreadable);
  return 0;
}
