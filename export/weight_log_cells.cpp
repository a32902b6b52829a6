// The cells of a weight log: dates, date-times, weights and heading names.
#include <charconv>
#include <cstdio>

#include "export/weight_log.h"

namespace {

// Turns the text cells of a weight log into typed values, and converts between record dates and
// day numbers of the form year*10000 + month*100 + day. The parsers share Number, which moves a
// position along the text, and LowerTrimmed, which evens out case and outer blanks. A date cell
// keeps its first two numbers undecided, because one cell alone may not show which is the month;
// the reader settles that over the whole log and then calls ValidDay. Failure is reported through
// return values: 0 for a day, -1 for a time, ok left unset for a cell.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only A to Z change; bytes of UTF-8 letters pass through as they are, which is why kNames holds
// both "дата" and "Дата".
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string LowerTrimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(" \t");
  std::string out;
  for (char c : text.substr(first, last - first + 1)) out += Lower(c);
  return out;
}

// Digits at `at`, at most maxDigits of them; the count read (0: none).
int Number(std::string_view text, std::size_t& at, int maxDigits, int& value) {
  int count = 0;
  value = 0;
  while (at < text.size() && IsDigit(text[at]) && count < maxDigits) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++count;
  }
  // A run longer than maxDigits counts as unreadable, not as a shorter number: "123" with a limit
  // of 2 returns 0, though value is already 12 and the position has moved.
  if (at < text.size() && IsDigit(text[at])) return 0;  // too many digits
  return count;
}

// "7:05", "07:05:31", "07:05:31.250", each with an optional AM or PM.
int TimeOfDay(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == 'T' || text[at] == ',')) ++at;
  int hour = 0, minute = 0, second = 0;
  // A date with nothing after it ends here too, so -1 also means "no time given" and sorts before
  // every real time of the same day.
  if (Number(text, at, 2, hour) == 0 || at >= text.size() || text[at] != ':') return -1;
  ++at;
  if (Number(text, at, 2, minute) != 2) return -1;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (Number(text, at, 2, second) != 2) return -1;
    while (at < text.size() && (text[at] == '.' || IsDigit(text[at]))) ++at;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  if (at + 1 < text.size() && Lower(text[at + 1]) == 'm') {
    char half = Lower(text[at]);
    // The modulo takes care of twelve o'clock: 12 AM becomes 0, 12 PM becomes 12, and 7 PM becomes
    // 19.
    if ((half == 'a' || half == 'p') && hour >= 1 && hour <= 12) hour = hour % 12 + (half == 'p' ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 60) return -1;
  return hour * 3600 + minute * 60 + second;
}

struct Name {
  const char* text;
  Column column;
};

// Heading names as the common weight logs and smart-scale apps write them,
// in their languages; compared in lower case once a unit is taken off.
// Earlier names win when a file has more than one column of a kind.
constexpr Name kNames[] = {
    {"date", Column::Date}, {"datum", Column::Date}, {"fecha", Column::Date}, {"data", Column::Date},
    {"dato", Column::Date}, {"päivämäärä", Column::Date}, {"tarih", Column::Date}, {"дата", Column::Date},
    {"Дата", Column::Date}, {"日付", Column::Date}, {"日期", Column::Date}, {"날짜", Column::Date},
    {"day", Column::Date}, {"date/time", Column::Date}, {"date time", Column::Date},
    {"datetime", Column::Date}, {"timestamp", Column::Date}, {"measured at", Column::Date},
    {"time of measurement", Column::Date}, {"start_time", Column::Date}, {"time", Column::Date},
    {"zeit", Column::Date}, {"heure", Column::Date},
    {"weight", Column::Weight}, {"body weight", Column::Weight}, {"average weight", Column::Weight},
    {"poids", Column::Weight}, {"gewicht", Column::Weight}, {"körpergewicht", Column::Weight},
    {"peso", Column::Weight}, {"peso corporal", Column::Weight}, {"vikt", Column::Weight},
    {"vekt", Column::Weight}, {"vægt", Column::Weight}, {"waga", Column::Weight}, {"paino", Column::Weight},
    {"kilo", Column::Weight}, {"вес", Column::Weight}, {"Вес", Column::Weight}, {"体重", Column::Weight},
    {"체중", Column::Weight},
};

struct UnitMark {
  const char* text;
  WeightUnit unit;
};

constexpr UnitMark kUnitMarks[] = {
    {"(kg)", WeightUnit::Kilograms}, {"[kg]", WeightUnit::Kilograms}, {"_kg", WeightUnit::Kilograms},
    {" kg", WeightUnit::Kilograms},  {"(lbs)", WeightUnit::Pounds},   {"(lb)", WeightUnit::Pounds},
    {"[lbs]", WeightUnit::Pounds},   {"[lb]", WeightUnit::Pounds},    {"_lbs", WeightUnit::Pounds},
    {"_lb", WeightUnit::Pounds},     {" lbs", WeightUnit::Pounds},    {" lb", WeightUnit::Pounds},
};

// Takes the bare word left after a number in a cell. Unknown stands both for no word and for a
// strange one, so the caller has to tell the two apart.
WeightUnit UnitWord(std::string_view word) {
  std::string w = LowerTrimmed(word);
  if (w == "kg" || w == "kgs" || w == "kilograms") return WeightUnit::Kilograms;
  if (w == "lb" || w == "lbs" || w == "pounds") return WeightUnit::Pounds;
  return WeightUnit::Unknown;
}

}  // namespace

bool ValidDay(int year, int month, int day) {
  static constexpr int kLength[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kLength. February is allowed 29 days here; the leap
  // year test below takes the 29th away again where needed.
  if (month < 1 || month > 12 || day < 1 || day > kLength[month]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// Reads the month-day-year date at the start of a database record: "03-09-2021" gives 20210309.
// These numbers compare in calendar order, which the merge relies on; 0 marks an unreadable date.
// A digit directly after the year also gives 0.
int DayFromRecordDate(std::string_view text) {
  if (text.size() < 10 || text[2] != '-' || text[5] != '-') return 0;
  std::size_t at = 0;
  int month = 0, day = 0, year = 0;
  if (Number(text, at, 2, month) != 2) return 0;
  at = 3;
  if (Number(text, at, 2, day) != 2) return 0;
  at = 6;
  if (Number(text, at, 4, year) != 4) return 0;
  return ValidDay(year, month, day) ? year * 10000 + month * 100 + day : 0;
}

// The inverse of DayFromRecordDate: 20210309 gives "03-09-2021", padded with zeros so that the
// fixed positions hold.
std::string RecordDate(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", (day / 100) % 100, day % 100, day / 10000);
  return text;
}

DateCell ParseDateCell(std::string_view text) {
  DateCell cell;
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  int a = 0, b = 0, c = 0;
  int aDigits = Number(text, at, 4, a);
  if (aDigits == 0 || at >= text.size()) return cell;
  char separator = text[at];
  if (separator != '-' && separator != '/' && separator != '.') return cell;
  ++at;
  // The second separator must equal the first, so "3/5-2024" is refused.
  if (Number(text, at, 2, b) == 0 || at >= text.size() || text[at] != separator) return cell;
  ++at;
  int cDigits = Number(text, at, 4, c);
  if (cDigits == 0) return cell;
  // The four-digit number is the year, and its place decides the form. With two short outer
  // numbers, as in "3/5/24", neither branch applies and the cell is refused.
  if (aDigits == 4 && cDigits <= 2) {
    cell.form = 'I';
    cell.year = a, cell.first = b, cell.second = c;
  } else if (aDigits <= 2 && cDigits == 4) {
    // 'P' leaves the order of day and month open for DecideOrder; dots settle it as day first.
    cell.form = separator == '.' ? 'D' : 'P';
    cell.year = c, cell.first = a, cell.second = b;
  } else {
    return cell;
  }
  if (at < text.size() && text[at] != ' ' && text[at] != 'T' && text[at] != ',') return cell;
  // An unreadable time does not spoil the date; seconds just becomes -1.
  cell.seconds = TimeOfDay(text, at);
  cell.ok = true;
  return cell;
}

WeightCell ParseWeightCell(std::string_view text) {
  WeightCell cell;
  std::string t = LowerTrimmed(text);
  if (t.empty()) {
    // A blank cell is valid but empty, so the reader counts the row as one without a weight
    // instead of refusing the file.
    cell.ok = cell.empty = true;
    return cell;
  }
  std::size_t at = 0;
  while (at < t.size() && IsDigit(t[at])) ++at;
  std::size_t whole = at;
  std::string number = t.substr(0, at);
  if (at < t.size() && (t[at] == '.' || t[at] == ',')) {  // a decimal comma as well
    ++at;
    std::size_t from = at;
    while (at < t.size() && IsDigit(t[at])) ++at;
    // The fraction is joined with a point whichever mark was used: "82,5" becomes "82.5", and
    // "82." stays "82".
    if (at > from) number += "." + t.substr(from, at - from);
  }
  // At least one digit must stand before the decimal mark, so ".5" is refused, and at most six
  // may.
  if (whole == 0 || whole > 6) return cell;
  cell.unit = UnitWord(std::string_view(t).substr(at));
  // Leftover text that is no known unit refuses the cell, while a plain number passes with its
  // unit still Unknown.
  if (at < t.size() && cell.unit == WeightUnit::Unknown) return cell;
  std::from_chars(number.data(), number.data() + number.size(), cell.value);
  cell.ok = true;
  return cell;
}

// Takes a unit mark off the heading, then looks up what is left: "Weight (kg)" becomes "weight"
// with Kilograms. The rank is the position in kNames, and FindHeading prefers the lower one, so
// reordering that table changes which column is used.
Column ColumnOf(std::string_view heading, WeightUnit& unit, int& rank) {
  std::string name = LowerTrimmed(heading);
  unit = WeightUnit::Unknown;
  for (const UnitMark& mark : kUnitMarks) {
    std::string_view m = mark.text;
    std::size_t found = name.find(m);
    // A mark inside brackets may stand anywhere; the others only at the end.
    if (found == std::string::npos || (m[0] != '(' && m[0] != '[' && found + m.size() != name.size())) continue;
    unit = mark.unit;
    name.erase(found, m.size());
    name = LowerTrimmed(name);
    break;
  }
  rank = 0;
  for (const Name& known : kNames) {
    if (name == known.text) return known.column;
    ++rank;
  }
  return Column::Other;
}
