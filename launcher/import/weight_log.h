// Weight logs kept in other programs (CSV or TSV: an app's export, a
// spreadsheet, any table with a date and a weight column), read into one
// weight in whole pounds per day, and merged into the records of SCALEPAD.DTA.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/record.h"

enum class WeightUnit { Unknown, Kilograms, Pounds };

// A calendar day as the number YYYYMMDD.
struct LogDay {
  int day = 0;
  int pounds = 0;
};

struct WeightLog {
  std::string error;             // why the file was refused; "" when it was read
  std::string format;            // the kind of file recognised ("Garmin Connect export")
  std::string dateOrder;         // "YYYY-MM-DD", "M/D/Y", "D.M.Y", "with month names", ... ("": none)
  std::vector<LogDay> days;      // ascending, one per day
  int rowsRead = 0;              // rows of the weight table below its heading
  int weightsRead = 0;           // weights read (before the one of each day is chosen)
  int otherRows = 0;             // rows of other tables and other measurements, passed over
  int interpolated = 0;          // weights the file marks as filled in, not weighed
  int convertedFromKilograms = 0;
  int roundedPounds = 0;         // pound values with a fraction
  int outOfRange = 0;            // outside 90..500 lbs
  int secondOfDay = 0;           // earlier weights of a day that has a later one
  int withoutWeight = 0;         // an empty weight cell
  int dateOutside = 0;           // before 01-01-1980 or after today
};

// How to read a log: the unit the user named (Unknown: from the file), the
// order of a/b/year dates the user named ('M' month first, 'D' day first, 0:
// from the dates), and today as YYYYMMDD, the last day taken.
struct LogOptions {
  WeightUnit unit = WeightUnit::Unknown;
  char dateOrder = 0;
  int today = 0;
};

constexpr int kFirstLogDay = 19800101;

// Reads a CSV or TSV log as a stream: `next` gives the following piece of
// the file each time it is called, an empty one at its end (and false when
// the file cannot be read, with `why`). The memory held does not grow with
// the file: a piece, the row being read (at most 1 MiB), the first MiB
// while the separator is looked for, and one record per day.
using LogPieces = std::function<bool(std::string_view& piece, std::string& why)>;
WeightLog ReadWeightLog(const LogPieces& next, const LogOptions& options);
WeightLog ReadWeightLog(std::string_view bytes, const LogOptions& options);

// A text from a file as a message shows it: control bytes and NUL as \xNN.
std::string ShownText(std::string_view text);
// A cell or attribute of a file as a message shows it: quoted, at most 40
// characters of it, control bytes escaped.
std::string QuotedCell(std::string_view text);

// The text with A..Z made a..z, other bytes as they are.
std::string LowerCase(std::string_view text);

// Day numbers YYYYMMDD and the MM-DD-YYYY texts of the records; 0 when the
// text is no valid date.
int DayFromRecordDate(std::string_view mmddyyyy);
std::string RecordDate(int day);
bool ValidDay(int year, int month, int day);

// The cells of a log: a date with an optional time of day, a weight.
struct DateCell {
  bool ok = false;
  // 'I' year first, 'P' a/b/year with "/" or "-", 'D' a.b.year, 'N' a month
  // name, 'U' Unix seconds or milliseconds, 'T' a time of day alone.
  char form = 0;
  int year = 0, first = 0, second = 0;  // 'N', 'U' and 'I': first = month, second = day
  int seconds = -1;                     // time of day, -1 when none is given
  bool unknownMonthName = false;        // a word where a month name goes, in no language read
};
DateCell ParseDateCell(std::string_view text);

// The languages whose month names dates may hold, for messages.
extern const char* const kMonthNameLanguages;

struct WeightCell {
  bool ok = false;
  bool empty = false;
  double value = 0;
  WeightUnit unit = WeightUnit::Unknown;  // a unit written after the number
};
WeightCell ParseWeightCell(std::string_view text);

// A unit as a cell, a column or a "#Units:" line names it ("kg", "lbs").
WeightUnit UnitWord(std::string_view word);

// Heading names: the column's meaning and the unit it names. A long table
// has a Kind column naming what each row measures and a Value column.
enum class Column { Other, Date, Weight, Kind, Value, Unit, Interpolated, TimeOffset };
Column ColumnOf(std::string_view heading, WeightUnit& unit, int& rank);

// A heading name made plain: lower case, a unit mark and an app's prefix
// ("com.samsung.health.weight.") taken off.
std::string PlainHeading(std::string_view heading);

// True when a Kind cell names the body weight ("Weight", "HKQuantityTypeIdentifierBodyMass").
bool NamesBodyWeight(std::string_view kind);

// The heading names taken for the date and the weight, for messages.
std::string DateHeadingNames();
std::string WeightHeadingNames();

// The merge into a database: `records` are records 1..end of SCALEPAD.DTA as
// read (15 bytes each). Days the database has (a no-weight mark's too) keep
// their record; the others are added in date order.
struct LogMerge {
  std::string bytes;     // the new file
  int added = 0;
  int alreadyThere = 0;
};
LogMerge MergeWeightLog(const std::vector<std::string>& records, const std::vector<LogDay>& days);
