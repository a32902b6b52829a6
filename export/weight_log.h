// Weight logs kept in other programs (CSV or TSV with a date and a weight
// column), read into one weight in whole pounds per day, and merged into the
// records of SCALEPAD.DTA.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class WeightUnit { Unknown, Kilograms, Pounds };

// A calendar day as the number YYYYMMDD.
struct LogDay {
  int day = 0;
  int pounds = 0;
};

struct WeightLog {
  std::string error;             // why the file was refused; "" when it was read
  std::string dateOrder;         // "YYYY-MM-DD", "M/D/Y" or "D.M.Y" (as found)
  std::vector<LogDay> days;      // ascending, one per day
  int rowsRead = 0;              // data rows below the heading
  int convertedFromKilograms = 0;
  int roundedPounds = 0;         // pound values with a fraction
  int outOfRange = 0;            // outside 90..500 lbs
  int secondOfDay = 0;           // earlier weights of a day that has a later one
  int withoutWeight = 0;         // an empty weight cell
  int dateOutside = 0;           // before 01-01-1980 or after today
};

constexpr int kLowestPounds = 90;
constexpr int kHighestPounds = 500;
constexpr int kFirstLogDay = 19800101;

// Reads a log. `given` is the unit the user named (Unknown: from the file);
// `today` is YYYYMMDD, the last day taken.
WeightLog ReadWeightLog(std::string_view bytes, WeightUnit given, int today);

// Day numbers YYYYMMDD and the MM-DD-YYYY texts of the records; 0 when the
// text is no valid date.
int DayFromRecordDate(std::string_view mmddyyyy);
std::string RecordDate(int day);
bool ValidDay(int year, int month, int day);

// The cells of a log: a date with an optional time of day, a weight.
struct DateCell {
  bool ok = false;
  char form = 0;     // 'I' year first, 'P' a/b/year with "/" or "-", 'D' a.b.year
  int year = 0, first = 0, second = 0;
  int seconds = -1;  // time of day, -1 when none is given
};
DateCell ParseDateCell(std::string_view text);

struct WeightCell {
  bool ok = false;
  bool empty = false;
  double value = 0;
  WeightUnit unit = WeightUnit::Unknown;  // a unit written after the number
};
WeightCell ParseWeightCell(std::string_view text);

// Heading names: the column's meaning and the unit it names.
enum class Column { Other, Date, Weight };
Column ColumnOf(std::string_view heading, WeightUnit& unit, int& rank);

// The merge into a database: `records` are records 1..end of SCALEPAD.DTA as
// read (15 bytes each). Days the database has (a no-weight mark's too) keep
// their record; the others are added in date order.
struct LogMerge {
  std::string bytes;     // the new file
  int added = 0;
  int alreadyThere = 0;
};
LogMerge MergeWeightLog(const std::vector<std::string>& records, const std::vector<LogDay>& days);
