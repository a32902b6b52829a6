#include "launcher/data_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "database/safe_replace.h"
#include "install/install_directory.h"
#include "launcher/dated_csv.h"
#include "launcher/import/app_exports.h"
#include "launcher/import/day_collector.h"
#include "launcher/import/weight_samples.h"
#include "platform/video/code_page.h"
#include "platform/dos/database_lock.h"
#include "platform/dos/dos_file_identity.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/host_files.h"
#include "platform/dos/host_reading.h"

namespace {

const char* const kDatabase = kDatabaseName;
const char* const kBackup = kMergeBackupName;
const char* const kTemporary = kMergeTemporaryName;
constexpr std::size_t kLogPieceBytes = 1u << 16;
constexpr int kScratchFile = 15;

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
  dos::ErrorTrap trap;
  return dos::SetCurrentDrive(2) && dos::ChangeDirectory(kInstallDirectory) && trap.code == 0;
}

// Makes the install folder (and the folder above it) for a first import on
// a machine where SCALEPAD has not been installed; "" or why it could not.
std::string MakeInstallFolder() {
  if (!dos::DriveMapped(2)) return "drive C: is not mapped to a folder";
  const std::string folder = kInstallDirectory;
  const std::string parent = folder.substr(0, folder.rfind('\\'));
  for (const std::string& f : {parent, folder}) {
    {
      dos::ErrorTrap probe;
      if (dos::ChangeDirectory(f)) continue;
    }
    dos::ErrorTrap trap;
    dos::MakeDirectory(f);
    if (trap.code != 0) return "cannot make " + f + ": " + DosError(trap.code);
  }
  return "";
}

// The database as a plain file; `odd` is the refusal when the name holds a
// link, device, socket, FIFO or folder instead.
bool DatabaseExists(int& error, std::string& odd) {
  std::vector<std::string> lines = OddDatabaseLines(kDatabase, DosName(kDatabase));
  for (const std::string& line : lines) odd += (odd.empty() ? "" : " ") + line;
  if (!odd.empty()) return false;
  dos::ErrorTrap trap;
  bool found = dos::Open(kScratchFile, kDatabase, dos::OpenMode::Input);
  dos::Close(kScratchFile);
  error = trap.code == dos::kFileNotFound ? 0 : trap.code;
  return found;
}

// Records 1..end of the database, each 15 bytes; `whole` is false when the
// file holds no name and goal yet (under 3 records: an unfinished first run).
bool ReadDatabaseRecords(std::vector<std::string>& records, int& error, bool* whole = nullptr) {
  dos::ErrorTrap trap;
  exampleDatabase = 0;
  OpenDatabase();
  if (whole != nullptr) *whole = trap.code == 0 && dos::Length(1) >= 3 * kRecordLength;
  int end = trap.code == 0 ? ReadLogicalEnd() : 0;
  for (int r = 1; r <= end && trap.code == 0; ++r) records.push_back(ReadRecord(r));
  dos::CloseAll();
  error = trap.code;
  return error == 0;
}

int Today() {
  std::string today = TodayText();
  return DayFromRecordDate(today);
}

// The header records of a new database, as the profile dialog writes them.
bool NewDatabaseHeader(const ImportRequest& request, std::vector<std::string>& records, std::string& why) {
  // The name as typed (UTF-8), stored in the screen font's code page.
  std::string name;
  if (!codepage::FromUtf8(Trim(request.name), name)) {
    why = "--name may hold only letters and signs the screen font shows (such as é, ë, ü, ñ, ç, ß)";
    return false;
  }
  if (name.empty() || name.size() > kRecordLength) {
    why = "--name must have 1 to 15 characters";
    return false;
  }
  const std::string& goal = request.goal;
  bool digits = !goal.empty() && goal.size() <= 3 && goal.find_first_not_of("0123456789") == std::string::npos;
  int pounds = digits ? std::stoi(goal) : 0;
  if (!WeightInRange(pounds)) {
    why = "--goal must be a whole number of pounds from 90 to 500";
    return false;
  }
  records = {"3", GoalFieldText(pounds) + std::string(kRecordLength - kGoalLength, ' '), name};
  return true;
}

// A new database: written whole under the temporary name, then renamed. The
// temporary is made as a database file first, so the database is the user's
// alone (mode 0600 under the umask), as one that a first run starts.
bool WriteNewDatabase(const std::string& bytes, int& error) {
  if (dos::IdentityOf(kTemporary).size >= 0) {
    dos::ErrorTrap leftOver;
    dos::Delete(kTemporary);
  }
  dos::ErrorTrap trap;
  bool ok = dos::Open(kScratchFile, kTemporary, dos::OpenMode::Random, kRecordLength);
  dos::Close(kScratchFile);
  ok = ok && dos::Open(kScratchFile, kTemporary, dos::OpenMode::Output) && dos::Write(kScratchFile, bytes) &&
       dos::Commit(kScratchFile);
  dos::Close(kScratchFile);
  ok = ok && trap.code == 0 && dos::Replace(kTemporary, kDatabase);
  error = trap.code;
  if (!ok) {
    dos::ErrorTrap cleanup;
    dos::Delete(kTemporary);
    if (error == 0) error = dos::kDeviceIoError;
  }
  return ok;
}

// The new database over the old one, the old kept as the backup; what was
// kept when a step failed is said in words.
bool ReplaceDatabase(const std::string& bytes, std::string& why) {
  ReplaceResult result = ReplaceKeepingBackup(kDatabase, kTemporary, kBackup, bytes);
  switch (result.outcome) {
    case ReplaceOutcome::Replaced: return true;
    case ReplaceOutcome::BackupIsDatabase:
      why = DosError(result.code) + "; the database is left as it was, and " + DosName(kBackup) +
            " now holds it too (the backup before is gone)";
      return false;
    default:
      why = DosError(result.code) + "; the database and " + DosName(kBackup) + " are left as they were";
      return false;
  }
}

void PrintSummary(const ImportRequest& request, const WeightLog& log, const LogMerge& merge) {
  std::printf("read: %s, %d weights from %s", log.format.c_str(), log.weightsRead, ShownText(request.file).c_str());
  if (!log.dateOrder.empty()) std::printf(" (dates %s)", log.dateOrder.c_str());
  std::printf("\n");
  if (log.otherRows > 0) std::printf("passed over: %d rows of other tables or other measurements\n", log.otherRows);
  if (log.interpolated > 0) std::printf("left out: %d weights the file marks as interpolated, not weighed\n", log.interpolated);
  if (log.convertedFromKilograms > 0)
    std::printf("converted: %d weights from kilograms, rounded to whole pounds\n", log.convertedFromKilograms);
  if (log.roundedPounds > 0) std::printf("rounded: %d weights to whole pounds\n", log.roundedPounds);
  std::printf("days added: %d\n", merge.added);
  std::printf("days skipped: %d already in the database, %d a second weight of a day\n", merge.alreadyThere,
              log.secondOfDay);
  std::printf("out of range: %d weights outside %d to %d lbs\n", log.outOfRange, kLowestWeight, kHighestWeight);
  if (log.withoutWeight > 0) std::printf("without a weight: %d rows\n", log.withoutWeight);
  if (log.dateOutside > 0) std::printf("dates outside 01-01-1980 to today: %d weights\n", log.dateOutside);
}

// The log as days: an app's own export, else a CSV log read in pieces. A
// refusal's message begins with the file's name.
WeightLog ReadLog(const ImportRequest& request, int today) {
  DayCollector collector = StartDays(today);
  // The readers of app exports (Apple Health's XML or zip, Fitbit's JSON
  // files, folders and archives) are tried first. A Fitbit export states no
  // unit: its account's, pounds unless the user says --kg.
  AppExportRead app =
      ReadAppExport(request.file, [&collector](const WeightSample& s) { CollectSample(collector, s); },
                    request.unit == WeightUnit::Unknown ? WeightUnit::Pounds : request.unit);
  std::string file = ShownText(request.file);
  if (app.recognised) {
    WeightLog log = app.error.empty() ? FinishDays(collector, request.unit) : WeightLog{};
    if (!app.error.empty()) log.error = app.error;
    if (!log.error.empty()) log.error = file + ": " + log.error;
    log.format = app.format;
    log.weightsRead = int(app.records);
    log.otherRows = int(app.otherRecords);
    return log;
  }
  hostfile::ReadingFile reading;
  WeightLog log;
  std::string why;
  if (!hostfile::OpenForReading(request.file, reading, why)) {
    log.error = file + " " + why;
    return log;
  }
  std::vector<char> buffer(kLogPieceBytes);
  LogPieces next = [&](std::string_view& piece, std::string& error) {
    long n = hostfile::ReadPiece(reading, buffer.data(), buffer.size(), error);
    piece = n > 0 ? std::string_view(buffer.data(), std::size_t(n)) : std::string_view();
    return n >= 0;
  };
  log = ReadWeightLog(next, LogOptions{request.unit, request.dateOrder, today});
  hostfile::CloseReading(reading);
  if (!log.error.empty()) log.error = file + ": " + log.error;
  return log;
}

}  // namespace

namespace {

// The program's own data files, wherever they lie: never an export's target.
bool IsProgramDataFile(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : leaf) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* own : {kDatabaseName, kEditorBackupName, kMergeBackupName, kExampleName})
    if (leaf == own) return true;
  return false;
}

int ImportInto(const ImportRequest& request, bool& newFolder);

}  // namespace

// A folder made for a first import goes again when the import is refused.
int ImportWeightLog(const ImportRequest& request) {
  bool newFolder = false;
  int status = ImportInto(request, newFolder);
  if (status != 0 && newFolder) {
    std::optional<std::string> folder = dos::HostPath(kInstallDirectory);
    std::optional<std::string> parent = dos::HostPath(kInstallDirectory.substr(0, kInstallDirectory.rfind('\\')));
    if (folder && hostfile::RemoveEmptyFolder(*folder) && parent) hostfile::RemoveEmptyFolder(*parent);
  }
  return status;
}

namespace {

int ImportInto(const ImportRequest& request, bool& newFolder) {
  std::string why;
  WeightLog log = ReadLog(request, Today());
  if (!log.error.empty()) return Refuse(log.error + "; nothing was changed");
  // A first import on a fresh machine makes the folder the database lives in.
  if (!EnterFolder()) {
    if (request.name.empty() || request.goal.empty())
      return Refuse(std::string("SCALEPAD is not installed in ") + kInstallDirectory +
                    ": run \"scalepad install\" first, or give --name NAME --goal LBS to start a database there; "
                    "nothing was changed");
    std::vector<std::string> header;
    if (!NewDatabaseHeader(request, header, why)) return Refuse(why + "; nothing was changed");
    why = MakeInstallFolder();
    if (!why.empty()) return Refuse(why + "; nothing was changed");
    if (!EnterFolder()) return Refuse(std::string("cannot enter ") + kInstallDirectory + "; nothing was changed");
    newFolder = true;
  }
  // One place takes the lock: before the database is read, held to the end.
  database_lock::Answer lock = database_lock::Claim(kInstallDirectory);
  if (lock == database_lock::Answer::TakenByAnother)
    return Refuse("SCALEPAD is running: end it first; nothing was changed");
  if (lock != database_lock::Answer::Held)
    return Refuse(std::string("cannot lock ") + kInstallDirectory + "; nothing was changed");

  int error = 0;
  std::string odd;
  bool exists = DatabaseExists(error, odd);
  if (!odd.empty()) return Refuse(odd);
  if (error != 0) return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; nothing was changed");
  std::vector<std::string> records;
  bool whole = false;
  if (exists && !ReadDatabaseRecords(records, error, &whole))
    return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; nothing was changed");
  // A file without a name and goal (an unfinished first run) takes the given
  // ones, as a missing database does.
  if (exists && whole) {
    if (!request.name.empty() || !request.goal.empty())
      std::printf("note: --name and --goal are for a new database; %s keeps its own\n", kDatabase);
  } else {
    if (request.name.empty() || request.goal.empty())
      return Refuse(exists ? DosName(kDatabase) + " holds no name and goal yet (a first run that did not "
                                                  "finish): give --name NAME --goal LBS to complete it; "
                                                  "nothing was changed"
                           : std::string("there is no ") + DosName(kDatabase) +
                                 " yet: start SCALEPAD once first, or give --name NAME --goal LBS to create it");
    records.clear();
    if (!NewDatabaseHeader(request, records, why)) return Refuse(why + "; nothing was changed");
  }
  LogMerge merge = MergeWeightLog(records, log.days);
  PrintSummary(request, log, merge);
  if (merge.added == 0) {
    std::printf("written: nothing; %s %s\n", DosName(kDatabase).c_str(),
                exists ? "is left as it was" : "was not created");
    return 0;
  }
  if (!exists) {
    if (!WriteNewDatabase(merge.bytes, error))
      return Refuse(DosName(kDatabase) + ": " + DosError(error) + "; no database was created");
    std::printf("written: %s (new)\n", DosName(kDatabase).c_str());
    if (newFolder)
      std::printf("note: %s was made for it; SCALEPAD itself is not installed there yet: \"scalepad install\" "
                  "or its next start offers to complete the installation, and then finds these weights\n",
                  kInstallDirectory.c_str());
    return 0;
  }
  if (!ReplaceDatabase(merge.bytes, why)) return Refuse(DosName(kDatabase) + ": " + why);
  std::printf("written: %s (the old file kept as %s)\n", DosName(kDatabase).c_str(), DosName(kBackup).c_str());
  return 0;
}

}  // namespace

int ExportDatedCsv(const std::string& file) {
  int error = 0;
  std::string odd;
  bool exists = EnterFolder() && DatabaseExists(error, odd);
  if (!odd.empty()) return Refuse(odd);
  if (!exists)
    return Refuse(std::string("there is no ") + DosName(kDatabase) + " to export");
  if (database_lock::Claim(kInstallDirectory) == database_lock::Answer::TakenByAnother)
    return Refuse("SCALEPAD is running: end it first; nothing was exported");
  // The export never lands among the program's own files (over the database,
  // say): the DOS names there are matched without regard to case.
  std::optional<std::string> folder = dos::HostPath(kInstallDirectory);
  if (folder && hostfile::InFolder(file, *folder))
    return Refuse(file + " is in " + kInstallDirectory + ", the program's own folder: choose another place");
  if (IsProgramDataFile(file))
    return Refuse(file + " is named as a database or backup of SCALEPAD: choose another name");
  std::vector<std::string> records;
  if (!ReadDatabaseRecords(records, error)) return Refuse(DosName(kDatabase) + ": " + DosError(error));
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
