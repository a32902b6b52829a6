// A weight log being read: the state the parts of the reader share. The
// bytes become lines and rows in weight_log_reader.cpp, the rows become the
// weight table's samples in weight_log_tables.cpp, and the samples become
// days under the order of their dates in weight_log_dates.cpp.
#pragma once

#include <csv.h>

#include <string>
#include <string_view>
#include <vector>

#include "launcher/import/day_collector.h"
#include "launcher/import/log_formats.h"
#include "launcher/import/weight_log.h"

struct Layout {
  int date = -1, time = -1, weight = -1, kind = -1, unit = -1, interpolated = -1, offset = -1;
  WeightUnit headingUnit = WeightUnit::Unknown;
  LogFormat format;
};

enum class Phase { Seeking, Table };

// A/b/year dates are read both ways until the file shows which is meant.
enum : int { kMonthFirst, kDayFirst };

struct Reading {
  LogOptions options;
  WeightLog log;
  bool stop = false;  // refused: log.error says why

  // The bytes and the rows.
  csv_parser parser{};
  bool parserReady = false;
  bool begun = false;
  std::string head;  // the first bytes, held until the separator is known
  long line = 1;     // the file line being fed
  long rowLine = 0;  // the line the current row began on
  bool rowOpen = false;
  bool lineHasText = false;  // of the line being fed, in the pieces so far
  bool afterCr = false;      // the last byte fed was a CR
  std::size_t rowBytes = 0;  // of the row being fed
  std::vector<std::string> cells;
  std::size_t cellCount = 0;

  // The tables.
  Phase phase = Phase::Seeking;
  Layout layout;
  bool tableFound = false;
  bool severalCells = false;  // a row of several cells came before any heading
  std::vector<std::string> firstHeadings;
  long firstHeadingsLine = 0;
  std::string title;  // the one cell of the row above
  bool samsung = false;
  bool blankSeen = false;
  WeightUnit unitsLine = WeightUnit::Unknown;  // "#Units:kg"
  WeightUnit fileUnit = WeightUnit::Unknown;
  DateCell dateRow;  // the last date row of a table with date rows
  bool haveDateRow = false;

  // The dates.
  char numericForm = 0;
  long numericFormLine = 0;
  std::string numericFormText;
  char firstForm = 0;
  bool abDates = false, twoWays = false;
  long dayFirstLine = 0, monthFirstLine = 0;
  std::string dayFirstText, monthFirstText;
  long invalidLine[2] = {0, 0};
  std::string invalidText[2];
  DayCollector collectors[2];
  bool bothReadings = false;
};

// "line N: " for a message.
std::string AtLine(long line);

// True when the text holds nothing but spaces, tabs and line ends.
bool Blank(std::string_view text);

// Refuses the file with `message` (the first refusal holds) and stops the reading.
void RefuseLog(Reading& r, const std::string& message);

// A row the CSV parser has ended, with its cells in r.cells[0..cellCount).
void ProcessRow(Reading& r);

// Why a file without a weight table is refused.
std::string NoTableMessage(const Reading& r);

// A weight of the table, handed on under each reading of its date.
void Collect(Reading& r, const DateCell& d, WeightSample sample, int offset, std::string_view dateText);

// What an a/b/year date tells of the order of day and month.
void NoteOrder(Reading& r, const DateCell& d, std::string_view text);

// The days of the reading of the dates that holds, into r.log (or a refusal).
void TakeDays(Reading& r);
