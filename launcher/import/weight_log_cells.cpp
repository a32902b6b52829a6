// The cells of a weight log: dates, date-times, weights and heading names.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <vector>

#include "launcher/import/day_collector.h"
#include "launcher/import/weight_log.h"

namespace {

// Turns the text cells of a weight log into values: a date with an optional time, a weight with an
// optional unit, or the meaning of a column. ParseDateCell tries the date shapes in a fixed order,
// handing digit-only cells to UnixTime and those with a month word to MonthNameDate; the helpers
// pass an index along the text, so each goes on where the last one stopped. Headings lose their
// unit mark before they are looked up in kNames, whose order also ranks them. Text is handled as
// bytes, and only A to Z are lowered.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of UTF-8 letters stay as they are, which is why kNames lists both "дата" and "Дата".
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string LowerTrimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(" \t");
  return LowerCase(text.substr(first, last - first + 1));
}

// Digits at `at`, at most maxDigits of them; the count read (0: none).
int Number(std::string_view text, std::size_t& at, int maxDigits, int& value) {
  // The count is returned apart from the value because callers need the width: "7" and "07" have
  // the same value, but only the second will do for minutes, and two-digit and four-digit years
  // are read differently.
  int count = 0;
  value = 0;
  while (at < text.size() && IsDigit(text[at]) && count < maxDigits) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++count;
  }
  // "12345" with a limit of 4 gives 0, not 1234. The index has moved by then, so after a 0 it no
  // longer marks the start of the number.
  if (at < text.size() && IsDigit(text[at])) return 0;  // too many digits
  return count;
}

// "7:05", "07:05:31", "07:05:31.250", each with an optional AM or PM; -1
// when there is none. `utc` is set by a "Z" after the time.
int TimeOfDay(std::string_view text, std::size_t at, bool& utc) {
  utc = false;
  while (at < text.size() && (text[at] == ' ' || text[at] == 'T' || text[at] == ',')) ++at;
  int hour = 0, minute = 0, second = 0;
  // The hour may have one digit, but a colon must follow; this is how a text without a time gives
  // -1.
  if (Number(text, at, 2, hour) == 0 || at >= text.size() || text[at] != ':') return -1;
  ++at;
  if (Number(text, at, 2, minute) != 2) return -1;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (Number(text, at, 2, second) != 2) return -1;
    while (at < text.size() && (text[at] == '.' || IsDigit(text[at]))) ++at;
  }
  // The "Z" must stand directly after the digits, so it is looked for before spaces are skipped.
  // It can be set even when the range check below returns -1, so callers test both.
  utc = at < text.size() && (text[at] == 'Z' || text[at] == 'z');
  while (at < text.size() && text[at] == ' ') ++at;
  if (at + 1 < text.size() && Lower(text[at + 1]) == 'm') {
    char half = Lower(text[at]);
    // 12 AM gives 0, 12 PM gives 12 and 7 PM gives 19. An hour of 0 or above 12 is left as it is,
    // whatever the mark says.
    if ((half == 'a' || half == 'p') && hour >= 1 && hour <= 12) hour = hour % 12 + (half == 'p' ? 12 : 0);
  }
  // A leap second is accepted but counted as 59, so 23:59:60 gives 86399 and the result stays
  // within the day.
  if (hour > 23 || minute > 59 || second > 60) return -1;
  return hour * 3600 + minute * 60 + std::min(second, 59);
}

// The local date and time of a moment in Unix seconds (the day the user
// weighed on, in the machine's time zone).
bool LocalTime(long long epoch, DateCell& cell) {
  std::time_t moment = std::time_t(epoch);
  // std::localtime returns a pointer to storage that a later call may overwrite, so the fields are
  // copied out at once. It is null for a moment it cannot express.
  const std::tm* found = std::localtime(&moment);
  if (found == nullptr) return false;
  const std::tm& local = *found;
  // The C library counts years from 1900 and months from 0.
  cell.year = local.tm_year + 1900, cell.first = local.tm_mon + 1, cell.second = local.tm_mday;
  cell.seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
  return true;
}

// A time written in UTC ("...T06:31:10Z") as the local date and time.
void UtcToLocal(DateCell& cell) {
  // A date that does not exist or lies outside these years keeps its written form, as DayIndex is
  // to be given real days only.
  if (!ValidDay(cell.year, cell.first, cell.second) || cell.year < 1900 || cell.year > 9999) return;
  // 3652 is the number of days from 1970-01-01 to 1980-01-01: ten times 365 and the leap days of
  // 1972 and 1976. The LL keeps the seconds below in 64 bits, which dates after 2038 need.
  long long days = DayIndex(cell.year * 10000 + cell.first * 100 + cell.second) + 3652LL;  // 1970 -> 1980
  // The day can change here: 23:30 UTC is 01:30 of the next day two hours to the east. The caller
  // has made sure that a time was given, since -1 would count as a second before midnight.
  LocalTime(days * 86400 + cell.seconds, cell);
}

// A two-digit year in 1980..2079: the dates taken run from 1980 to today.
int FullYear(int year, int digits) { return digits > 2 ? year : year >= 80 ? 1900 + year : 2000 + year; }

// The position of an entry in kNames is the rank that ColumnOf reports, so moving an entry changes
// which of two columns wins.
struct Name {
  const char* text;
  Column column;
};

// Heading names as the common weight logs and smart-scale apps write them,
// in their languages; compared in lower case once a unit and an app's
// prefix are taken off. Earlier names win when a file has more than one
// column of a kind (a start time over a creation time, say).
constexpr Name kNames[] = {
    {"date", Column::Date}, {"datum", Column::Date}, {"fecha", Column::Date}, {"data", Column::Date},
    {"dato", Column::Date}, {"päivämäärä", Column::Date}, {"tarih", Column::Date}, {"дата", Column::Date},
    {"Дата", Column::Date}, {"日付", Column::Date}, {"日期", Column::Date}, {"날짜", Column::Date},
    {"day", Column::Date}, {"date/time", Column::Date}, {"date time", Column::Date},
    {"datetime", Column::Date}, {"timestamp", Column::Date}, {"measured at", Column::Date},
    {"time of measurement", Column::Date}, {"startdate", Column::Date}, {"start_time", Column::Date},
    {"start time", Column::Date}, {"creationdate", Column::Date}, {"enddate", Column::Date},
    {"time", Column::Date}, {"zeit", Column::Date}, {"heure", Column::Date},
    {"weight", Column::Weight}, {"actual weight", Column::Weight}, {"body weight", Column::Weight},
    {"average weight", Column::Weight}, {"poids", Column::Weight}, {"gewicht", Column::Weight},
    {"körpergewicht", Column::Weight}, {"peso", Column::Weight}, {"peso corporal", Column::Weight},
    {"vikt", Column::Weight}, {"vekt", Column::Weight}, {"vægt", Column::Weight}, {"waga", Column::Weight},
    {"paino", Column::Weight}, {"kilo", Column::Weight}, {"вес", Column::Weight}, {"Вес", Column::Weight},
    {"体重", Column::Weight}, {"체중", Column::Weight},
    {"metric", Column::Kind}, {"type", Column::Kind}, {"measurement", Column::Kind},
    {"amount", Column::Value}, {"value", Column::Value}, {"unit", Column::Unit}, {"units", Column::Unit},
    {"weight is interpolated", Column::Interpolated}, {"time_offset", Column::TimeOffset},
};

// The marks are in lower case because the heading is lowered before the search. A leading space or
// underscore is part of the mark: "weight_kg" loses "_kg", while a heading that is just "kg" keeps
// its name.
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

struct MonthName {
  const char* text;
  int month;
};

// Month names and their short forms in English, German, French, Spanish,
// Italian, Dutch and Portuguese, in lower case (a trailing dot is taken off
// before they are compared). No word names two different months.
constexpr MonthName kMonthNames[] = {
    {"jan", 1}, {"january", 1}, {"januar", 1}, {"jänner", 1}, {"jän", 1}, {"janvier", 1}, {"janv", 1},
    {"enero", 1}, {"ene", 1}, {"gennaio", 1}, {"gen", 1}, {"januari", 1}, {"janeiro", 1},
    {"feb", 2}, {"february", 2}, {"februar", 2}, {"février", 2}, {"févr", 2}, {"fevr", 2}, {"fév", 2},
    {"febrero", 2}, {"febbraio", 2}, {"februari", 2}, {"fevereiro", 2}, {"fev", 2},
    {"mar", 3}, {"march", 3}, {"märz", 3}, {"mär", 3}, {"mrz", 3}, {"mars", 3}, {"marzo", 3}, {"maart", 3},
    {"mrt", 3}, {"março", 3},
    {"apr", 4}, {"april", 4}, {"avril", 4}, {"avr", 4}, {"abril", 4}, {"abr", 4}, {"aprile", 4},
    {"may", 5}, {"mai", 5}, {"mayo", 5}, {"maggio", 5}, {"mag", 5}, {"mei", 5}, {"maio", 5},
    {"jun", 6}, {"june", 6}, {"juni", 6}, {"juin", 6}, {"junio", 6}, {"giugno", 6}, {"giu", 6}, {"junho", 6},
    {"jul", 7}, {"july", 7}, {"juli", 7}, {"juillet", 7}, {"juil", 7}, {"julio", 7}, {"luglio", 7},
    {"lug", 7}, {"julho", 7},
    {"aug", 8}, {"august", 8}, {"août", 8}, {"aout", 8}, {"agosto", 8}, {"ago", 8}, {"augustus", 8},
    {"sep", 9}, {"sept", 9}, {"september", 9}, {"septembre", 9}, {"septiembre", 9}, {"setiembre", 9},
    {"settembre", 9}, {"set", 9}, {"setembro", 9},
    {"oct", 10}, {"october", 10}, {"oktober", 10}, {"okt", 10}, {"octobre", 10}, {"octubre", 10},
    {"ottobre", 10}, {"ott", 10}, {"outubro", 10}, {"out", 10},
    {"nov", 11}, {"november", 11}, {"novembre", 11}, {"noviembre", 11}, {"novembro", 11},
    {"dec", 12}, {"december", 12}, {"dezember", 12}, {"dez", 12}, {"décembre", 12}, {"déc", 12},
    {"diciembre", 12}, {"dic", 12}, {"dicembre", 12}, {"dezembro", 12},
};

// English day names, which may stand before a date ("Sat, Jul 12, 2025").
constexpr const char* kDayNames[] = {"mon", "monday", "tue", "tues", "tuesday", "wed", "wednesday", "thu",
                                     "thur", "thurs", "thursday", "fri", "friday", "sat", "saturday", "sun",
                                     "sunday"};

// The word has to be in lower case already; 0 means that no listed language has it.
int MonthOfName(const std::string& word) {
  for (const MonthName& m : kMonthNames)
    if (word == m.text) return m.month;
  return 0;
}

bool IsDayName(const std::string& word) {
  for (const char* d : kDayNames)
    if (word == d) return true;
  return false;
}

bool IsWordByte(char c) {
  // Bytes from 0x80 up count as letters, so that "märz" or "août" stays one word. The cast is
  // needed because char may be signed, which would make those bytes negative.
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

// "Jul 12, 2025", "12 Jul 2025", "12. Juli 2025", "12-Jul-25", "2025-Jul-12",
// each with an optional English day name before and a time after.
bool MonthNameDate(std::string_view text, DateCell& cell) {
  // For a number, digits is its written width, which tells a year from a day; for a word it is 0.
  struct Token {
    bool word;
    std::string text;
    int digits;
  };
  std::vector<Token> tokens;
  std::size_t at = 0;
  bool sawWord = false;
  // Stopping at the third token leaves the index right behind the date, where TimeOfDay goes on.
  while (at < text.size() && tokens.size() < 3) {
    char c = text[at];
    if (c == ' ' || c == ',' || c == '.' || c == '-' || c == '/' || c == '\t') {
      ++at;
    } else if (IsDigit(c)) {
      std::size_t from = at;
      while (at < text.size() && IsDigit(text[at])) ++at;
      // In "Jul 12 7:05" the 7 is an hour, not a year. The index goes back to it, and the date is
      // refused below for having only two tokens.
      if (at < text.size() && text[at] == ':') {  // the time of day begins
        at = from;
        break;
      }
      tokens.push_back({false, std::string(text.substr(from, at - from)), int(at - from)});
    } else if (IsWordByte(c)) {
      std::size_t from = at;
      while (at < text.size() && IsWordByte(text[at])) ++at;
      std::string word = LowerCase(text.substr(from, at - from));
      // A day name is skipped only before the first token, so "Sat, Jul 12, 2025" yields just the
      // three parts of the date.
      if (!sawWord && tokens.empty() && IsDayName(word)) continue;
      sawWord = true;
      tokens.push_back({true, word, 0});
    } else {
      return false;
    }
  }
  // The date is three tokens: one word and two numbers.
  if (tokens.size() < 3) return false;
  int words = 0;
  for (const Token& t : tokens) words += t.word;
  if (words != 1) return false;
  std::size_t w = tokens[0].word ? 0 : tokens[1].word ? 1 : 2;
  int month = MonthOfName(tokens[w].text);
  auto number = [&](std::size_t i) {
    // More than four digits can be neither day nor year, and the test keeps long runs of digits
    // away from atoi.
    return tokens[i].digits > 4 ? -1 : std::atoi(tokens[i].text.c_str());
  };
  int day = 0, year = 0, yearDigits = 0;
  // The place of the word settles the layout. With the word in the middle, a first number of four
  // digits is the year, otherwise the day; a word in last place is no date.
  if (w == 0) day = number(1), year = number(2), yearDigits = tokens[2].digits;           // Jul 12, 2025
  else if (w == 1 && tokens[0].digits == 4) year = number(0), day = number(2), yearDigits = 4;  // 2025-Jul-12
  else if (w == 1) day = number(0), year = number(2), yearDigits = tokens[2].digits;      // 12 Jul 2025
  else return false;
  if (yearDigits != 2 && yearDigits != 4) return false;
  // Checked only once the rest has the shape of a date, so the flag points to a month in an unread
  // language and not to just any text.
  if (month == 0) {
    cell.unknownMonthName = true;
    return false;
  }
  cell.form = 'N';
  cell.year = FullYear(year, yearDigits), cell.first = month, cell.second = day;
  bool utc = false;
  // Gives -1 when no time follows the date. A "Z" has no effect in this form; the time stands as
  // written.
  cell.seconds = TimeOfDay(text, at, utc);
  return true;
}

// Unix seconds (9 or 10 digits) or milliseconds (12 or 13 digits).
bool UnixTime(std::string_view text, DateCell& cell) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::string_view digits = text.substr(first, last - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // A number too long for the type leaves the 0 in place, and the length test after it refuses
  // such a text anyway.
  long long value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // 1431939600000 has 13 digits and becomes 1431939600 seconds. Eight digits such as 20250712 are
  // not taken for a moment in time.
  if (digits.size() == 12 || digits.size() == 13) value /= 1000;
  else if (digits.size() != 9 && digits.size() != 10) return false;
  cell.form = 'U';
  return LocalTime(value, cell);
}

WeightUnit UnitOfWord(const std::string& w) {
  if (w == "kg" || w == "kgs" || w == "kilograms" || w == "kilogram") return WeightUnit::Kilograms;
  if (w == "lb" || w == "lbs" || w == "pounds" || w == "pound") return WeightUnit::Pounds;
  return WeightUnit::Unknown;
}

// A heading in lower case with its unit mark taken off.
std::string WithoutUnit(std::string_view heading, WeightUnit& unit) {
  std::string name = LowerTrimmed(heading);
  unit = WeightUnit::Unknown;
  // The first mark that fits is removed and the search ends, so a heading loses one mark at most.
  for (const UnitMark& mark : kUnitMarks) {
    std::string_view m = mark.text;
    std::size_t found = name.find(m);
    // A mark inside brackets may stand anywhere; the others only at the end.
    if (found == std::string::npos || (m[0] != '(' && m[0] != '[' && found + m.size() != name.size())) continue;
    unit = mark.unit;
    name.erase(found, m.size());
    // Trimmed once more because "weight (kg)" without its mark still ends in a space.
    return LowerTrimmed(name);
  }
  return name;
}

std::string NamesOf(Column column) {
  std::string names;
  int shown = 0;
  for (const Name& known : kNames) {
    // Eight names at most, in table order, keep the message short.
    if (known.column != column || shown == 8) continue;
    std::string name = known.text;
    // Only an ASCII first letter is made a capital, and the sum relies on it being a to z.
    // Changing the first byte of a UTF-8 letter would break it.
    if (static_cast<unsigned char>(name[0]) < 0x80) name[0] = char(name[0] - 'a' + 'A');
    names += (shown++ == 0 ? "" : ", ") + name;
  }
  return names + " or the like";
}

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

const char* const kMonthNameLanguages = "English, German, French, Spanish, Italian, Dutch and Portuguese";

bool ValidDay(int year, int month, int day) {
  // Indexed by month, with slot 0 unused; the month is checked before the table is read. February
  // has 29 here, and the leap year test below takes that day back.
  static constexpr int kLength[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kLength[month]) return false;
  // 2000 is a leap year and 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

int DayFromRecordDate(std::string_view text) {
  // The places are fixed: "05-18-2015" gives 20150518. Text after the tenth character is ignored
  // unless it starts with a digit, which makes the year too long for Number.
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

std::string RecordDate(int day) {
  // The reverse of DayFromRecordDate: 20150518 gives month 5, date 18 and year 2015, and each is
  // written with leading zeros over the template.
  int month = (day / 100) % 100, date = day % 100, year = (day / 10000) % 10000;
  std::string text = "00-00-0000";
  text[0] = char('0' + month / 10), text[1] = char('0' + month % 10);
  text[3] = char('0' + date / 10), text[4] = char('0' + date % 10);
  for (int i = 9; i >= 6; --i, year /= 10) text[std::size_t(i)] = char('0' + year % 10);
  return text;
}

// A result with ok set means that the shape was read, not that the day exists: "31.02.2025" is ok
// with first 31 and second 2. For a/b/year the order of day and month is not known here, so
// checking the day is left to the caller.
DateCell ParseDateCell(std::string_view text) {
  DateCell cell;
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // Tried first because the numeric path below takes four digits at most and would refuse such a
  // cell.
  if (UnixTime(text, cell)) {
    cell.ok = true;
    return cell;
  }
  if (at < text.size() && IsWordByte(text[at])) {
    cell.ok = MonthNameDate(text, cell);
    return cell;
  }
  int a = 0, b = 0, c = 0;
  int aDigits = Number(text, at, 4, a);
  if (aDigits == 0 || at >= text.size()) return cell;
  char separator = text[at];
  bool utc = false;
  // Here ok stays false, and form 'T' is what tells a lone time from an unreadable cell. TimeOfDay
  // starts again from 0 because the hour has already been passed.
  if (separator == ':' && aDigits <= 2) {  // a time of day alone
    cell.seconds = TimeOfDay(text, 0, utc);
    cell.form = 'T';
    return cell;
  }
  if (separator != '-' && separator != '/' && separator != '.') {
    if (separator == ' ' && aDigits <= 2) cell.ok = MonthNameDate(text, cell);  // "12 Jul 2025"
    return cell;
  }
  ++at;
  // A separate index looks past the spaces, so that the numeric path can still go on from the
  // separator when no word follows.
  std::size_t word = at;
  while (word < text.size() && text[word] == ' ') ++word;
  if (word < text.size() && IsWordByte(text[word])) {  // "12-Jul-2025", "12. Juli 2025", "2025-Jul-12"
    cell.ok = MonthNameDate(text, cell);
    return cell;
  }
  // Both separators must be the same, so "12/7-2025" is refused.
  if (Number(text, at, 2, b) == 0 || at >= text.size() || text[at] != separator) return cell;
  ++at;
  int cDigits = Number(text, at, 4, c);
  if (cDigits == 0) return cell;
  // The widths choose the form: "2025-07-12" is year first, while "07/12/25" becomes 'P' with
  // first 7, second 12 and year 2025.
  if (aDigits == 4 && cDigits <= 2) {
    cell.form = 'I';
    cell.year = a, cell.first = b, cell.second = c;
  } else if (aDigits <= 2 && (cDigits == 4 || cDigits == 2)) {
    cell.form = separator == '.' ? 'D' : 'P';
    cell.year = FullYear(c, cDigits), cell.first = a, cell.second = b;
  } else {
    return cell;
  }
  // Only a space, a "T" or a comma may follow the date; anything else means that the cell is not
  // one.
  if (at < text.size() && text[at] != ' ' && text[at] != 'T' && text[at] != ',') return cell;
  cell.seconds = TimeOfDay(text, at, utc);
  // Only a year-first date is moved to local time: in the other numeric forms it is still open
  // which number is the month, so there is no certain day to move.
  if (utc && cell.seconds >= 0 && cell.form == 'I') UtcToLocal(cell);
  cell.ok = true;
  return cell;
}

WeightCell ParseWeightCell(std::string_view text) {
  WeightCell cell;
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  std::string_view t = first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
  if (t.empty() || t == "--") {  // Garmin writes "--" for no value
    // An empty cell counts as read, so that the caller can tell a day without a weight from a
    // damaged cell.
    cell.ok = cell.empty = true;
    return cell;
  }
  // The number is copied with a decimal point for a decimal comma.
  char number[32];
  std::size_t length = 0, at = 0;
  while (at < t.size() && IsDigit(t[at])) {
    // The limit keeps a long run of digits inside the buffer; the test after the loop then refuses
    // more than six. A sign or a letter in front leaves at on 0 and is refused too.
    if (length < 7) number[length++] = t[at];
    ++at;
  }
  if (at == 0 || at > 6) return cell;
  // "72,5" becomes 72.5. A comma is read as a decimal mark, not as one for thousands, so "1,234"
  // gives 1.234.
  if (at < t.size() && (t[at] == '.' || t[at] == ',') && at + 1 < t.size() && IsDigit(t[at + 1])) {
    // Decimals that no longer fit the buffer are dropped, which costs only precision.
    number[length++] = '.';
    for (++at; at < t.size() && IsDigit(t[at]); ++at)
      if (length < sizeof number) number[length++] = t[at];
  } else if (at < t.size() && (t[at] == '.' || t[at] == ',')) {
    ++at;  // "150." reads as 150
  }
  std::string_view rest = t.substr(at);
  if (rest.find_first_not_of(" \t") != std::string_view::npos) {
    // What follows the number must be a known unit, as in "72.5 kg"; with any other text the whole
    // cell is refused rather than read in part.
    cell.unit = UnitWord(rest);
    if (cell.unit == WeightUnit::Unknown) return cell;
  }
  // std::from_chars expects a point whatever the locale, hence the copy, and it takes the end as a
  // pointer, so the buffer needs no closing NUL.
  std::from_chars(number, number + length, cell.value);
  cell.ok = true;
  return cell;
}

WeightUnit UnitWord(std::string_view word) { return UnitOfWord(LowerTrimmed(word)); }

std::string PlainHeading(std::string_view heading) {
  WeightUnit unit;
  std::string name = WithoutUnit(heading, unit);
  // Samsung Health names its columns "com.samsung.health.weight.weight".
  if (name.rfind("com.samsung.", 0) == 0) name.erase(0, name.find_last_of('.') + 1);
  return name;
}

// The rank is the place in kNames, and a lower one is the better choice: with both "start_time"
// (20) and "time" (24) in a file, the first wins. An unknown heading gets the size of the table.
Column ColumnOf(std::string_view heading, WeightUnit& unit, int& rank) {
  std::string name = WithoutUnit(heading, unit);
  // "com.samsung.health.weight.start_time" keeps what follows its last dot, "start_time".
  if (name.rfind("com.samsung.", 0) == 0) name.erase(0, name.find_last_of('.') + 1);
  rank = 0;
  for (const Name& known : kNames) {
    if (name == known.text) return known.column;
    ++rank;
  }
  return Column::Other;
}

bool NamesBodyWeight(std::string_view kind) {
  std::string k = LowerTrimmed(kind);
  // Whole names are compared, so measurements such as "weight trend" or "lean body mass" do not
  // pass for the body weight.
  return k == "weight" || k == "body weight" || k == "body mass" || k == "bodymass" ||
         k == "hkquantitytypeidentifierbodymass";
}

std::string DateHeadingNames() { return NamesOf(Column::Date); }
std::string WeightHeadingNames() { return NamesOf(Column::Weight); }

std::string ShownText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable, while a tab is shown as
    // \x09.
    if (u < 0x20 || u == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", u);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}
