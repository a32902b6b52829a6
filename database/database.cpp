#include "database/database.h"

#include <algorithm>
#include <cmath>

#include "database/dates.h"
#include "database/number_text.h"
#include "install/install_directory.h"
#include "platform/dos/dos_files.h"

namespace {

constexpr int kDatabaseFile = 1;
const std::string kBlankRecord(kRecordLength, ' ');

// The records the open file holds, a partly written last record included.
long RecordsHeld() {
  std::int64_t length = dos::Length(kDatabaseFile);
  if (length <= 0) return 0;
  return static_cast<long>((length + kRecordLength - 1) / kRecordLength);
}

bool Put(int record, const std::string& text) {
  return dos::PutRecord(kDatabaseFile, record, text);
}

}  // namespace

std::string DatabaseName() {
  return exampleDatabase ? kInstallFolder + "\\" + kExampleName : kDatabaseName;
}

std::vector<std::string> OddDatabaseLines(const std::string& dosName, const std::string& shownName) {
  const std::string realFile = "; SCALEPAD reads only a real file:";
  const std::string inPlace = "put the database file itself in its place.";
  std::vector<std::string> lines;
  switch (dos::KindOf(dosName)) {
    case dos::FileKind::Link:
      lines = {shownName + " is a link" + realFile, "map drive C: to the folder itself (SCALEPAD_DRIVE_C)."};
      break;
    case dos::FileKind::Device: lines = {shownName + " is a device" + realFile, inPlace}; break;
    case dos::FileKind::Socket: lines = {shownName + " is a socket" + realFile, inPlace}; break;
    case dos::FileKind::Fifo: lines = {shownName + " is a pipe (FIFO)" + realFile, inPlace}; break;
    case dos::FileKind::Folder: lines = {shownName + " is a directory" + realFile, inPlace}; break;
    default: return lines;
  }
  lines.push_back("Nothing was read or changed.");
  return lines;
}

void OpenDatabase() {
  if (dos::IsOpen(kDatabaseFile)) dos::Close(kDatabaseFile);
  dos::Open(kDatabaseFile, DatabaseName(), dos::OpenMode::Random, kRecordLength);
}

std::string ReadRecord(int record) {
  std::string buffer;
  if (!dos::GetRecord(kDatabaseFile, record, buffer)) return kBlankRecord;
  return buffer;
}

void WriteRecord(int record, const std::string& text) { Put(record, text); }

int LogicalEnd(long recordsHeld, const std::function<std::string(int)>& record, bool* trusted) {
  double stored = ParseNumber(record(1));
  long held = std::max(recordsHeld, 3L);
  if (stored >= 3 && stored <= static_cast<double>(held)) {
    if (trusted != nullptr) *trusted = true;
    return static_cast<int>(std::floor(stored));
  }
  // Record 1 is damaged: the weights are what the file holds, up to its last
  // record that is not blank (removed entries are blanked).
  if (trusted != nullptr) *trusted = false;
  long end = held;
  while (end > 3 && record(static_cast<int>(end)) == kBlankRecord) --end;
  return static_cast<int>(end);
}

int ReadLogicalEnd(bool* trusted) { return LogicalEnd(RecordsHeld(), ReadRecord, trusted); }

std::string GoalFieldText(double goal) {
  std::string text = NumberText(goal);
  text.resize(kGoalLength, ' ');
  return text;
}

std::string WeightText(float weight) {
  std::string text = NumberText(weight);
  if (text.size() == 3) text.insert(0, 1, ' ');
  return text;
}

std::string ReadLeadingRecords(int file, int count) {
  std::string bytes;
  if (!dos::ReadBytes(file, 0, static_cast<std::size_t>(count) * kRecordLength, bytes)) bytes.clear();
  return bytes;
}

void LoadDatabase() {
  OpenDatabase();
  lastRecordNumber = ReadLogicalEnd();
  // The records up to the end are read in one piece and taken from memory
  // as ReadRecord gives them: blanks past the end, a cut last record padded.
  const std::string bytes = ReadLeadingRecords(kDatabaseFile, lastRecordNumber);
  auto record = [&bytes](int r) { return RecordAt(bytes, r); };
  goalWeight = static_cast<float>(ParseNumber(GoalField(record(2))));
  userName = record(3);
  int count = lastRecordNumber - 3;
  weights.assign(static_cast<size_t>(count) + 1, 0.0f);
  dayNumbers.assign(static_cast<size_t>(count) + 1, 0.0f);
  for (int r = 4; r <= lastRecordNumber; ++r) {
    std::string text = record(r);
    dayNumbers[r - 3] = date2number(DateField(text));
    weights[r - 3] = static_cast<float>(ParseNumber(WeightField(text)));
  }
  graphStartIndex = 1;
  recordCount = count;
}

void AppendTodayRecord(float weight) {
  OpenDatabase();
  int n = ReadLogicalEnd();
  std::string record = TodayText() + WeightText(weight) + " ";
  // The weight record reaches the disk before record 1 points at it, so an
  // interrupted append never leaves record 1 naming a record never written.
  if (Put(n + 1, record) && dos::Commit(kDatabaseFile) && Put(1, NumberText(n + 1)))
    dos::Commit(kDatabaseFile);
  dos::CloseAll();
}

void RemoveLastRecord() {
  OpenDatabase();
  int n = ReadLogicalEnd();
  if (n > 3) {
    // Record 1 moves back first, so an interrupted removal leaves at worst a
    // stale record after the logical end, never record 1 naming a blank.
    if (Put(1, NumberText(n - 1)) && dos::Commit(kDatabaseFile) && Put(n, kBlankRecord))
      dos::Commit(kDatabaseFile);
    recordCount -= 1;
  }
  dos::CloseAll();
}
