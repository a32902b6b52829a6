// Reading a weight log as a stream: the rows (through libcsv, fed one file
// line at a time so that each row knows its line), the heading of the weight
// table among the file's tables, the order of the dates, the units, and the
// samples handed to the day collector.
#include <csv.h>

#include <algorithm>
#include <memory>

#include "export/day_collector.h"
#include "export/log_formats.h"
#include "export/weight_log.h"

namespace {

constexpr std::size_t kSeparatorSearchBytes = 1u << 20;
constexpr std::size_t kShownHeadings = 12;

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

std::string Quoted(std::string_view text) {
  std::string shown = ShownText(text.substr(0, 40));
  return "\"" + shown + (text.size() > 40 ? "...\"" : "\"");
}

std::string AtLine(long line) { return "line " + std::to_string(line) + ": "; }

const char* UnitName(WeightUnit unit) { return unit == WeightUnit::Kilograms ? "kilograms" : "pounds"; }

void Refuse(Reading& r, const std::string& message) {
  if (r.stop) return;
  r.log.error = message;
  r.stop = true;
}

std::string_view Cell(const Reading& r, int column) {
  return column >= 0 && std::size_t(column) < r.cellCount ? std::string_view(r.cells[std::size_t(column)])
                                                          : std::string_view();
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

int FilledCells(const Reading& r) {
  int filled = 0;
  for (std::size_t c = 0; c < r.cellCount; ++c) filled += !Blank(r.cells[c]);
  return filled;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A weight column in pounds wins over one in kilograms, and either over one
// with no unit (a log with both gives the exact pounds).
int UnitPreference(WeightUnit unit) {
  return unit == WeightUnit::Pounds ? 0 : unit == WeightUnit::Kilograms ? 1 : 2;
}

bool IsTimeHeading(const std::string& plain) { return plain == "time" || plain == "zeit" || plain == "heure"; }

// The columns of a heading row; false when it has no date column, or no
// weight column and no pair of kind and value columns.
bool FindHeading(const Reading& r, Layout& layout) {
  int dateRank = 1 << 30, weightRank = 1 << 30;
  Layout found;
  int value = -1;
  for (std::size_t c = 0; c < r.cellCount; ++c) {
    WeightUnit unit;
    int rank;
    int at = int(c);
    std::string_view cell = r.cells[c];
    if (c == 0 && !cell.empty() && cell[0] == '#') cell.remove_prefix(1);  // Libra's "#date;weight;..."
    Column column = ColumnOf(cell, unit, rank);
    if (column == Column::Date && found.time < 0 && IsTimeHeading(PlainHeading(cell))) found.time = at;
    if (column == Column::Date && rank < dateRank) {
      dateRank = rank;
      found.date = at;
    } else if (column == Column::Weight) {
      int preference = UnitPreference(unit) * 1000 + rank;
      if (preference < weightRank) {
        weightRank = preference;
        found.weight = at;
        found.headingUnit = unit;
      }
    } else if (column == Column::Kind && found.kind < 0) {
      found.kind = at;
    } else if (column == Column::Value && value < 0) {
      value = at;
    } else if (column == Column::Unit && found.unit < 0) {
      found.unit = at;
    } else if (column == Column::Interpolated && found.interpolated < 0) {
      found.interpolated = at;
    } else if (column == Column::TimeOffset && found.offset < 0) {
      found.offset = at;
    }
  }
  if (found.time == found.date) found.time = -1;
  if (found.date < 0) return false;
  if (found.weight < 0) {
    if (found.kind < 0 || value < 0) return false;
    found.weight = value;  // a long table: one measurement per row
  } else {
    found.kind = -1;
  }
  layout = found;
  return true;
}

std::string HeadingList(const std::vector<std::string>& headings) {
  std::string list;
  std::size_t shown = 0;
  for (const std::string& h : headings) {
    if (Blank(h)) continue;
    if (shown == kShownHeadings) return list + ", ...";
    list += (shown++ == 0 ? "" : ", ") + ShownText(h.substr(0, 40));
  }
  return list;
}

// Why a file has no weight table, from the first row that looked like a heading.
std::string NoTableMessage(const Reading& r) {
  if (r.firstHeadings.empty())
    return "no table with a date column and a weight column found: a heading such as \"date,weight\" is needed "
           "above the weights";
  bool date = false, weight = false;
  for (const std::string& h : r.firstHeadings) {
    WeightUnit unit;
    int rank;
    Column c = ColumnOf(h, unit, rank);
    date |= c == Column::Date;
    weight |= c == Column::Weight;
  }
  std::string headings = "the headings are " + HeadingList(r.firstHeadings) + "; SCALEPAD takes ";
  std::string dates = "a date column headed " + DateHeadingNames();
  std::string weights = "a weight column headed " + WeightHeadingNames() + " (a unit such as \"(kg)\" may follow)";
  std::string what = !date && !weight ? "no date column and no weight column: " + headings + dates + ", and " + weights
                     : !weight        ? "no weight column: " + headings + weights
                                      : "no date column: " + headings + dates;
  return AtLine(r.firstHeadingsLine) + what;
}

void StartTable(Reading& r, const Layout& layout) {
  r.layout = layout;
  r.phase = Phase::Table;
  r.blankSeen = false;
  r.haveDateRow = false;
  bool prefixed = false;
  std::vector<std::string> headings;
  for (std::size_t c = 0; c < r.cellCount; ++c) {
    headings.emplace_back(r.cells[c]);
    if (c == 0 && !headings[0].empty() && headings[0][0] == '#') headings[0].erase(0, 1);
    prefixed |= Lower(headings.back()).rfind("com.samsung.", 0) == 0;
  }
  r.layout.format = RecognisedFormat(headings, r.title, r.samsung || prefixed);
  // A date column headed Time may hold date rows above time rows, as
  // Garmin Connect writes them in every language.
  if (std::size_t(layout.date) < headings.size() && IsTimeHeading(PlainHeading(headings[std::size_t(layout.date)])))
    r.layout.format.dateRows = true;
  std::string source;
  if (r.layout.headingUnit != WeightUnit::Unknown) {
    r.fileUnit = r.layout.headingUnit;
    source = std::string("the weight column is in ") + UnitName(r.fileUnit);
  } else if (r.layout.format.unit != WeightUnit::Unknown) {
    r.fileUnit = r.layout.format.unit;
    source = "a " + r.layout.format.name + " is in " + UnitName(r.fileUnit);
  } else if (r.unitsLine != WeightUnit::Unknown) {
    r.fileUnit = r.unitsLine;
    source = std::string("the file's #Units line says ") + UnitName(r.fileUnit);
  } else {
    r.fileUnit = WeightUnit::Unknown;
  }
  if (!r.tableFound) r.log.format = r.layout.format.name;
  r.tableFound = true;
  WeightUnit given = r.options.unit;
  if (given != WeightUnit::Unknown && r.fileUnit != WeightUnit::Unknown && given != r.fileUnit)
    Refuse(r, source + ", the option says " + UnitName(given) + ": leave the option out");
}

void TableRow(Reading& r);

// A row before the weight table: its heading, a preamble, another table.
void SeekRow(Reading& r, bool comment) {
  Layout layout;
  if (FindHeading(r, layout)) {
    StartTable(r, layout);
    return;
  }
  if (comment) return;
  std::string_view first = Cell(r, 0);
  if (!r.tableFound && !r.severalCells && Lower(first).rfind("com.samsung.", 0) == 0) {
    r.samsung = true;  // Samsung Health's name line above its heading
    return;
  }
  int filled = FilledCells(r);
  // A plain list of dates and weights, with no heading.
  if (!r.tableFound && !r.severalCells && r.cellCount >= 2 && ParseDateCell(first).ok) {
    WeightCell weight = ParseWeightCell(Cell(r, 1));
    if (weight.ok && !weight.empty) {
      r.layout = Layout{};
      r.layout.date = 0, r.layout.weight = 1;
      r.layout.format.name = "CSV log without a heading";
      r.log.format = r.layout.format.name;
      r.tableFound = true;
      r.phase = Phase::Table;
      r.fileUnit = r.unitsLine;
      TableRow(r);
      return;
    }
  }
  if (filled >= 2 && r.firstHeadings.empty()) {
    r.firstHeadings.assign(r.cells.begin(), r.cells.begin() + long(r.cellCount));
    r.firstHeadingsLine = r.rowLine;
  }
  r.severalCells |= filled >= 2;
  r.title = filled == 1 ? std::string(first) : std::string();
  ++r.log.otherRows;
}

void CommentRow(Reading& r) {
  std::string text = Lower(Cell(r, 0));
  for (const char* key : {"#units:", "#unit:", "# units:"}) {
    std::string_view k = key;
    if (text.rfind(k, 0) == 0) {
      r.unitsLine = UnitWord(std::string_view(text).substr(k.size()));
      return;
    }
  }
  if (r.phase == Phase::Seeking) SeekRow(r, true);  // "#date;weight;..." as Libra writes its heading
}

bool IsTrue(std::string_view text) {
  std::string t = Lower(text);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  return t == "true" || t == "yes" || t == "1";
}

// "UTC+0900", "+09:00", "-0500": seconds east of UTC; false when the text is none.
bool UtcOffset(std::string_view text, int& seconds) {
  std::string t = Lower(text);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  if (t.rfind("utc", 0) == 0 || t.rfind("gmt", 0) == 0) t.erase(0, 3);
  if (t.empty() || (t[0] != '+' && t[0] != '-')) return false;
  std::string digits;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] >= '0' && t[i] <= '9') digits += t[i];
    else if (t[i] != ':') return false;
  if (digits.size() != 4) return false;
  int hours = (digits[0] - '0') * 10 + (digits[1] - '0'), minutes = (digits[2] - '0') * 10 + (digits[3] - '0');
  if (hours > 14 || minutes > 59) return false;
  seconds = (t[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return true;
}

// Hands one weight to the collector of each reading of the date.
// Until the first a/b/year date both readings are the same and only the
// first collector is fed; from then on both are.
void Collect(Reading& r, const DateCell& d, WeightSample sample, int offset, std::string_view dateText) {
  bool ab = d.form == 'P' || d.form == 'D';
  if (ab && !r.bothReadings) {
    r.collectors[kDayFirst] = r.collectors[kMonthFirst];
    r.bothReadings = true;
  }
  for (int reading : {int(kMonthFirst), int(kDayFirst)}) {
    if (reading == kDayFirst && !r.bothReadings) break;
    int month = ab && reading == kDayFirst ? d.second : d.first;
    int day = ab && reading == kDayFirst ? d.first : d.second;
    if (!ValidDay(d.year, month, day)) {
      if (r.invalidLine[reading] == 0) {
        r.invalidLine[reading] = sample.line;
        r.invalidText[reading] = Quoted(dateText);
      }
      continue;
    }
    WeightSample s = sample;
    s.day = d.year * 10000 + month * 100 + day;
    s.seconds = d.seconds;
    if (offset != 0 && s.seconds >= 0 && s.day >= kFirstLogDay && s.day <= 99991231) {
      int index = DayIndex(s.day);
      int shifted = s.seconds + offset;
      index += shifted < 0 ? -1 : shifted >= 86400 ? 1 : 0;
      s.seconds = (shifted + 86400) % 86400;
      s.day = DayOfIndex(index);
    }
    CollectSample(r.collectors[reading], s);
  }
}

// The order evidence of an a/b/year date.
void NoteOrder(Reading& r, const DateCell& d, std::string_view text) {
  if (d.form != 'P' && d.form != 'D') return;
  r.abDates = true;
  r.twoWays |= d.first != d.second;
  if (d.first > 12 && r.dayFirstLine == 0) r.dayFirstLine = r.rowLine, r.dayFirstText = Quoted(text);
  if (d.second > 12 && r.monthFirstLine == 0) r.monthFirstLine = r.rowLine, r.monthFirstText = Quoted(text);
}

std::string DateNotRead(const DateCell& d, std::string_view text) {
  if (d.unknownMonthName)
    return "the date " + Quoted(text) + " has a text month name in a language SCALEPAD does not read (it reads " +
           kMonthNameLanguages + " month names): save the dates as YYYY-MM-DD";
  return "the date " + Quoted(text) +
         " is not understood: SCALEPAD reads dates such as 2025-07-12, 07/12/2025, 12.07.2025, Jul 12, 2025 "
         "and Unix times";
}

// A row of the weight table.
void TableRow(Reading& r) {
  const Layout& l = r.layout;
  std::string_view dateText = Cell(r, l.date);
  DateCell d = ParseDateCell(dateText);
  bool timeAlone = d.form == 'T' && d.seconds >= 0;
  if (!d.ok && !timeAlone) {
    Layout next;
    // The table ends at a blank line, a title row or another heading.
    if (r.blankSeen || FilledCells(r) <= 1 || FindHeading(r, next)) {
      r.phase = Phase::Seeking;
      r.title.clear();
      SeekRow(r, false);
      return;
    }
    Refuse(r, AtLine(r.rowLine) + DateNotRead(d, dateText));
    return;
  }
  r.blankSeen = false;
  if (l.kind >= 0 && !NamesBodyWeight(Cell(r, l.kind))) {
    ++r.log.otherRows;  // another measurement of a long table
    return;
  }
  std::string_view weightText = Cell(r, l.weight);
  if (timeAlone) {
    if (!l.format.dateRows || !r.haveDateRow) {
      Refuse(r, AtLine(r.rowLine) + "the time " + Quoted(dateText) + " has no date: a date is needed in the " +
                    "date column, or a date row above the times");
      return;
    }
    int seconds = d.seconds;
    d = r.dateRow;
    d.seconds = seconds;
  } else if (l.format.dateRows && d.seconds < 0 && Blank(weightText)) {
    r.dateRow = d;  // a date row: the times below it are of this day
    r.haveDateRow = true;
    NoteOrder(r, d, dateText);
    return;
  }
  ++r.log.rowsRead;
  if (l.interpolated >= 0 && IsTrue(Cell(r, l.interpolated))) {
    ++r.log.interpolated;
    return;
  }
  if (d.form == 'I' || d.form == 'P' || d.form == 'D') {
    if (r.numericForm == 0) {
      r.numericForm = d.form, r.numericFormLine = r.rowLine, r.numericFormText = Quoted(dateText);
    } else if (r.numericForm != d.form) {
      Refuse(r, AtLine(r.rowLine) + "the dates are written in more than one form (" + Quoted(dateText) + " here, " +
                    r.numericFormText + " on line " + std::to_string(r.numericFormLine) +
                    "): save the log with its dates as YYYY-MM-DD");
      return;
    }
  }
  if (r.firstForm == 0) r.firstForm = d.form;
  if (d.seconds < 0 && l.time >= 0) {
    DateCell t = ParseDateCell(Cell(r, l.time));
    if (t.form == 'T') d.seconds = t.seconds;
  }
  NoteOrder(r, d, dateText);

  WeightCell weight = ParseWeightCell(weightText);
  if (!weight.ok) {
    Refuse(r, AtLine(r.rowLine) + "the weight " + Quoted(weightText) +
                  " is not understood: SCALEPAD reads numbers such as 81.4, 81,4, 179.5 lb or 81.4 kg");
    return;
  }
  if (weight.empty) {
    ++r.log.withoutWeight;
    return;
  }
  WeightSample sample;
  sample.value = weight.value;
  sample.unit = weight.unit;
  sample.line = r.rowLine;
  if (sample.unit == WeightUnit::Unknown && l.unit >= 0 && !Blank(Cell(r, l.unit))) {
    sample.unit = UnitWord(Cell(r, l.unit));
    if (sample.unit == WeightUnit::Unknown) {
      Refuse(r, AtLine(r.rowLine) + "the unit " + Quoted(Cell(r, l.unit)) +
                    " is not understood: SCALEPAD reads kg and lb");
      return;
    }
  }
  if (sample.unit == WeightUnit::Unknown) sample.unit = r.fileUnit;
  int offset = 0;
  if (l.offset >= 0) UtcOffset(Cell(r, l.offset), offset);
  ++r.log.weightsRead;
  Collect(r, d, sample, offset, dateText);
}

void ProcessRow(Reading& r) {
  bool blank = true;
  for (std::size_t c = 0; c < r.cellCount && blank; ++c) blank = Blank(r.cells[c]);
  if (blank) {
    r.blankSeen = true;
    return;
  }
  std::string_view first = Cell(r, 0);
  if (!first.empty() && first[0] == '#') {
    CommentRow(r);
    return;
  }
  if (r.phase == Phase::Seeking) SeekRow(r, false);
  else TableRow(r);
}

void AddCell(void* text, std::size_t length, void* data) {
  auto* r = static_cast<Reading*>(data);
  if (r->cellCount == r->cells.size()) r->cells.emplace_back();
  std::string& cell = r->cells[r->cellCount++];
  if (text == nullptr) cell.clear();
  else cell.assign(static_cast<const char*>(text), length);
}

void EndRow(int, void* data) {
  auto* r = static_cast<Reading*>(data);
  r->rowOpen = false;
  if (!r->stop) ProcessRow(*r);
  r->cellCount = 0;
}

int OnlySpace(unsigned char c) { return c == ' '; }

// The separator of the first line that has one and is not blank or a
// comment: the most frequent of tab, semicolon and comma outside quotes (a
// tie goes to the semicolon over the comma, which may be a decimal comma).
// 0 while no such line is complete and more bytes may come.
unsigned char Separator(std::string_view text, bool all) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos && !all) return 0;
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!Blank(line) && line[0] != '#') {
      int tabs = 0, semicolons = 0, commas = 0;
      bool quoted = false;
      for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        tabs += c == '\t', semicolons += c == ';', commas += c == ',';
      }
      if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
      if (semicolons > 0 && semicolons >= commas) return ';';
      if (commas > 0) return ',';
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return all ? ',' : 0;
}

void FeedLines(Reading& r, std::string_view data) {
  std::size_t at = 0;
  while (at < data.size() && !r.stop) {
    std::size_t newline = data.find('\n', at);
    std::size_t end = newline == std::string_view::npos ? data.size() : newline + 1;
    std::string_view piece = data.substr(at, end - at);
    // A line may come in several pieces: it is blank when all of them are.
    if (!Blank(piece)) {
      if (!r.rowOpen) r.rowOpen = true, r.rowLine = r.line;
      r.lineHasText = true;
    } else if (newline != std::string_view::npos && !r.lineHasText && !r.rowOpen) {
      r.blankSeen = true;
    }
    if (csv_parse(&r.parser, piece.data(), piece.size(), AddCell, EndRow, &r) != piece.size())
      Refuse(r, AtLine(r.line) + "the file cannot be read as CSV");
    if (newline != std::string_view::npos) ++r.line, r.lineHasText = false;
    at = end;
  }
}

// What the first bytes say of the file as a whole; false when it is refused.
bool CheckStart(Reading& r) {
  std::string_view head = r.head;
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    Refuse(r, "the file is in UTF-16: save it as UTF-8 or plain text");
    return false;
  }
  if (head.substr(0, 3) == "\xEF\xBB\xBF") r.head.erase(0, 3);
  head = r.head;
  std::size_t first = head.find_first_not_of(" \t\r\n");
  char c = first == std::string_view::npos ? 0 : head[first];
  if (head.substr(0, 4) == "PK\x03\x04")
    Refuse(r, "this is a zip archive without an Apple Health export or Fitbit weight files in it");
  else if (c == '<')
    Refuse(r, "this is an XML file that is not an Apple Health export (export.xml)");
  else if (c == '{' || c == '[')
    Refuse(r, "this is a JSON file that is not a Fitbit weight export (weight-YYYY-MM-DD.json)");
  return !r.stop;
}

void Begin(Reading& r, bool all) {
  all = all || r.head.size() >= kSeparatorSearchBytes;
  if (!r.begun) {
    // The kind of file shows in its first bytes and its first character.
    if (!all && (r.head.size() < 4 || Blank(r.head))) return;
    r.begun = true;
    if (!CheckStart(r)) return;
  }
  unsigned char separator = Separator(r.head, all);
  if (separator == 0) return;
  if (csv_init(&r.parser, 0) != 0) {
    Refuse(r, "the file cannot be read as CSV (out of memory)");
    return;
  }
  csv_set_delim(&r.parser, separator);
  if (separator == '\t') csv_set_space_func(&r.parser, OnlySpace);
  r.parserReady = true;
  std::string head = std::move(r.head);
  r.head.clear();
  FeedLines(r, head);
}

void Feed(Reading& r, std::string_view piece) {
  if (r.parserReady) {
    FeedLines(r, piece);
    return;
  }
  r.head.append(piece);
  Begin(r, false);
}

std::string OrderName(const Reading& r, char order) {
  switch (r.numericForm != 0 ? r.numericForm : r.firstForm) {
    case 'I': return "YYYY-MM-DD";
    case 'D': return order == 'M' ? "M.D.Y" : "D.M.Y";
    case 'P': return order == 'D' ? "D/M/Y" : "M/D/Y";
    case 'N': return "with month names";
    case 'U': return "as Unix times";
    default: return "none";
  }
}

// Which reading of a/b/year dates holds: the user's option, else the dates'
// own evidence; false (refused) when they read both ways or neither.
bool DecideOrder(Reading& r, char& order) {
  const std::string kAsk = ": give --mdy or --dmy to say which, or save the log with its dates as YYYY-MM-DD";
  order = r.options.dateOrder;
  if (order != 0) return true;
  if (!r.abDates || r.numericForm == 'D') {
    order = r.numericForm == 'D' ? 'D' : 'M';  // day.month.year is the order written with dots
    return true;
  }
  if (r.dayFirstLine != 0 && r.monthFirstLine != 0) {
    Refuse(r, "the dates are month/day/year in some rows (line " + std::to_string(r.monthFirstLine) + ": " +
                  r.monthFirstText + ") and day/month/year in others (line " + std::to_string(r.dayFirstLine) +
                  ": " + r.dayFirstText + "): save the log with its dates as YYYY-MM-DD");
    return false;
  }
  if (r.dayFirstLine != 0) order = 'D';
  else if (r.monthFirstLine != 0 || !r.twoWays) order = 'M';
  else {
    Refuse(r, "the dates can be read as month/day/year or as day/month/year: no day is after the 12th" + kAsk);
    return false;
  }
  return true;
}

WeightLog Finish(Reading& r) {
  if (!r.stop && !r.parserReady) Begin(r, true);
  if (r.parserReady) {
    if (!r.stop && csv_fini(&r.parser, AddCell, EndRow, &r) != 0) Refuse(r, "the file cannot be read as CSV");
    csv_free(&r.parser);
  }
  if (r.stop) return std::move(r.log);
  if (!r.tableFound) {
    Refuse(r, NoTableMessage(r));
    return std::move(r.log);
  }
  char order = 'M';
  if (!DecideOrder(r, order)) return std::move(r.log);
  int reading = order == 'D' && r.bothReadings ? kDayFirst : kMonthFirst;
  if (r.invalidLine[reading] != 0) {
    std::string how = !r.abDates ? "" : order == 'D' ? " (read as day/month/year)" : " (read as month/day/year)";
    Refuse(r, AtLine(r.invalidLine[reading]) + "the date " + r.invalidText[reading] + " is no day of the calendar" +
                  how);
    return std::move(r.log);
  }
  WeightLog days = FinishDays(r.collectors[reading], r.options.unit);
  if (!days.error.empty()) {
    r.log.error = days.error;
    return std::move(r.log);
  }
  WeightLog& log = r.log;
  log.days = std::move(days.days);
  log.convertedFromKilograms = days.convertedFromKilograms;
  log.roundedPounds = days.roundedPounds;
  log.outOfRange = days.outOfRange;
  log.secondOfDay = days.secondOfDay;
  log.dateOutside = days.dateOutside;
  log.dateOrder = OrderName(r, order);
  return std::move(r.log);
}

}  // namespace

WeightLog ReadWeightLog(const LogPieces& next, const LogOptions& options) {
  auto r = std::make_unique<Reading>();
  r->options = options;
  r->collectors[kMonthFirst] = StartDays(options.today);
  r->collectors[kDayFirst] = StartDays(options.today);
  for (;;) {
    std::string_view piece;
    std::string why;
    if (!next(piece, why)) {
      Refuse(*r, "the file " + why);
      break;
    }
    if (piece.empty()) break;
    Feed(*r, piece);
    if (r->stop) break;
  }
  return Finish(*r);
}

WeightLog ReadWeightLog(std::string_view bytes, const LogOptions& options) {
  bool given = false;
  return ReadWeightLog(
      [&](std::string_view& piece, std::string&) {
        piece = given ? std::string_view() : bytes;
        given = true;
        return true;
      },
      options);
}
