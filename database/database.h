// SCALEPAD.DTA: 15-byte text records, and the in-memory weight table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/record.h"

// The weight table. Positions 1..recordCount of weights and dayNumbers hold
// the weight records (record i + 3); position 0 is not filled from the file.
extern std::vector<float> weights;
extern std::vector<float> dayNumbers;
extern int recordCount;
extern int lastRecordNumber;
extern float goalWeight;
extern std::string userName;  // record 3 as stored, trailing blanks kept
extern int graphStartIndex;
extern int exampleDatabase;  // the sample database is used instead of SCALEPAD.DTA

// The database's DOS name for the current mode (user's or the sample).
std::string DatabaseName();

// Three lines that refuse a database name holding no plain file (a link,
// device, socket, FIFO or folder), naming it as `shownName`; none when it
// is a file or missing. Nothing is read or changed by the check.
std::vector<std::string> OddDatabaseLines(const std::string& dosName, const std::string& shownName);

void OpenDatabase();
void LoadDatabase();
void AppendTodayRecord(float weight);
void RemoveLastRecord();

// Records 1 .. `count` of open file `file` in one read, for RecordAt; empty
// when the read fails.
std::string ReadLeadingRecords(int file, int count);

// Record I/O on file 1, through the platform's random-access file.
std::string ReadRecord(int record);
void WriteRecord(int record, const std::string& text);

// Record 1 of the open database as a safe logical end, at least 3. When the
// stored number is below 3 or beyond the records the file holds, the end is
// the file's last record that is not blank, and `trusted` is set false: such
// a guess is never written back to record 1 by itself.
int ReadLogicalEnd(bool* trusted = nullptr);
// The same rule over `recordsHeld` records read through `record` (15 bytes
// each, blanks past the end), such as a file's bytes read whole.
int LogicalEnd(long recordsHeld, const std::function<std::string(int)>& record, bool* trusted = nullptr);

// The goal field of record 2: the goal as NumberText gives it, cut or padded
// with blanks to the field's length.
std::string GoalFieldText(double goal);

// The weight text of a weight record: " 150", "  95", " 0".
std::string WeightText(float weight);
