// The SCALEPAD.DTA record format, shared by both programs: 15-byte text
// records numbered from 1, the fields of record 2 and of a weight record, the
// weights a user may enter, and the names of the database and its copies.
// Header-only, so that the print program includes it without the database code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

constexpr int kRecordLength = 15;

// Record 2: the goal weight, then the print program's driver name and port code.
constexpr std::size_t kGoalOffset = 0;
constexpr std::size_t kGoalLength = 4;
constexpr std::size_t kDriverNameOffset = 4;
constexpr std::size_t kDriverNameLength = 10;
constexpr std::size_t kPortCodeOffset = 14;

// A weight record: the date MM-DD-YYYY, the weight right-aligned (" 150",
// "  95", " 0" for the no-weight mark) and a blank. The weight is read from
// the record's last five bytes.
constexpr std::size_t kDateOffset = 0;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kWeightOffset = 10;
constexpr std::size_t kWeightLength = 5;

// The weights in pounds that SCALEPAD takes as a user's real weight or goal.
constexpr int kLowestWeight = 90;
constexpr int kHighestWeight = 500;

constexpr bool WeightInRange(double pounds) { return pounds >= kLowestWeight && pounds <= kHighestWeight; }

// A field of `record`, shorter or empty where the record is short.
constexpr std::string_view RecordField(std::string_view record, std::size_t offset, std::size_t length) {
  return record.substr(std::min(offset, record.size()), length);
}

// `text` cut or padded with blanks to one record.
inline std::string PaddedRecord(std::string text) {
  text.resize(kRecordLength, ' ');
  return text;
}

// Record `number` of bytes read in one piece from a file's start: blanks past
// the end, a cut last record padded.
inline std::string RecordAt(std::string_view bytes, int number) {
  std::size_t at = std::size_t(number - 1) * kRecordLength;
  return PaddedRecord(std::string(at < bytes.size() ? bytes.substr(at, kRecordLength) : std::string_view()));
}

constexpr std::string_view DateField(std::string_view record) {
  return RecordField(record, kDateOffset, kDateLength);
}
constexpr std::string_view WeightField(std::string_view record) {
  return RecordField(record, kWeightOffset, kWeightLength);
}
constexpr std::string_view GoalField(std::string_view record) {
  return RecordField(record, kGoalOffset, kGoalLength);
}

// DOS names, in the current directory unless a caller puts a path in front.
inline constexpr char kDatabaseName[] = "SCALEPAD.DTA";
inline constexpr char kExampleName[] = "EXAMPLE.DTA";        // the sample, in the install folder
inline constexpr char kEditorBackupName[] = "SCALEPAD.BAK";  // kept by the table editor
inline constexpr char kEditorTemporaryName[] = "SCALEPAD.$ED";
inline constexpr char kMergeBackupName[] = "SCALEPAD.BKK";  // kept by synchronisation and import
inline constexpr char kMergeTemporaryName[] = "BRODMARK.$$$";
