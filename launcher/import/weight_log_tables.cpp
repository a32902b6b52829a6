// The tables of a weight log: the heading of the weight table among a
// file's tables and preambles, its format, and each row's date, weight and
// unit as a sample.
#include <algorithm>

#include "launcher/import/weight_log_reading.h"

namespace {

// The most headings a refusal lists before it breaks off with ", ...".
constexpr std::size_t kShownHeadings = 12;

// The cell of a column of the current row, or an empty view when the table has no such column (-1)
// or the row is too short. The bound is cellCount and not cells.size(), because r.cells keeps the
// strings of longer rows before this one. The view holds until the next row overwrites the cells.
std::string_view Cell(const Reading& r, int column) {
  return column >= 0 && std::size_t(column) < r.cellCount ? std::string_view(r.cells[std::size_t(column)])
                                                          : std::string_view();
}

int FilledCells(const Reading& r) {
  int filled = 0;
  for (std::size_t c = 0; c < r.cellCount; ++c) filled += !Blank(r.cells[c]);
  return filled;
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
  // The lowest rank wins, and on a tie the leftmost column, since the comparisons below are
  // strict.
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
    // A time heading is noted here and still competes as the date column below, since a table may
    // have no other date column.
    if (column == Column::Date && found.time < 0 && IsTimeHeading(PlainHeading(cell))) found.time = at;
    if (column == Column::Date && rank < dateRank) {
      dateRank = rank;
      found.date = at;
    } else if (column == Column::Weight) {
      // The unit decides before the rank, as long as ranks stay below 1000: pounds with rank 5
      // gives 5, kilograms with rank 0 gives 1000, so the pounds column is taken.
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
  // When the time heading won as the date column there is no separate time column to read.
  if (found.time == found.date) found.time = -1;
  if (found.date < 0) return false;
  if (found.weight < 0) {
    if (found.kind < 0 || value < 0) return false;
    found.weight = value;  // a long table: one measurement per row
  } else {
    // With a weight column of its own the table is not a long one; a kind left set would make
    // TableRow drop the rows whose kind is not body weight.
    found.kind = -1;
  }
  layout = found;
  return true;
}

// The headings as one line for a refusal, each cut to 40 bytes. Blank ones are skipped and do not
// count towards the limit.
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

// Enters a table whose heading is the current row. It runs again for each later weight table of
// the file, so what belongs to one table is set anew here: a date row kept from the table before
// would date this table's times wrongly. The format is judged from the headings, the title row
// above and any Samsung prefix.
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
    prefixed |= LowerCase(headings.back()).rfind("com.samsung.", 0) == 0;
  }
  r.layout.format = RecognisedFormat(headings, r.title, r.samsung || prefixed);
  // A date column headed Time may hold date rows above time rows, as
  // Garmin Connect writes them in every language.
  if (std::size_t(layout.date) < headings.size() && IsTimeHeading(PlainHeading(headings[std::size_t(layout.date)])))
    r.layout.format.dateRows = true;
  // The unit for weights that carry none: the heading's word goes before the format's, and that
  // before the #Units line. The source is kept for the refusal below.
  std::string source;
  if (r.layout.headingUnit != WeightUnit::Unknown) {
    r.fileUnit = r.layout.headingUnit;
    source = std::string("the weight column is in ") + UnitNoun(r.fileUnit);
  } else if (r.layout.format.unit != WeightUnit::Unknown) {
    r.fileUnit = r.layout.format.unit;
    source = "a " + r.layout.format.name + " is in " + UnitNoun(r.fileUnit);
  } else if (r.unitsLine != WeightUnit::Unknown) {
    r.fileUnit = r.unitsLine;
    source = std::string("the file's #Units line says ") + UnitNoun(r.fileUnit);
  } else {
    r.fileUnit = WeightUnit::Unknown;
  }
  // A file with several weight tables is reported under the format of the first.
  if (!r.tableFound) r.log.format = r.layout.format.name;
  r.tableFound = true;
  WeightUnit given = r.options.unit;
  // The option may fill in a missing unit or repeat the file's, but not contradict it. With no
  // unit in the file it passes here and is applied by FinishDays.
  if (given != WeightUnit::Unknown && r.fileUnit != WeightUnit::Unknown && given != r.fileUnit)
    RefuseLog(r, source + ", the option says " + UnitNoun(given) + ": leave the option out");
}

// SeekRow and TableRow hand rows to each other. This cannot go round: SeekRow calls TableRow
// before any table was found, and TableRow runs once one has been.
void TableRow(Reading& r);

// A row before the weight table: its heading, a preamble, another table.
void SeekRow(Reading& r, bool comment) {
  Layout layout;
  if (FindHeading(r, layout)) {
    StartTable(r, layout);
    return;
  }
  // A comment that is no heading leaves the title and the counts as they are.
  if (comment) return;
  std::string_view first = Cell(r, 0);
  // Returning early keeps this line from being stored as the first headings or from setting
  // severalCells, which would rule out a list without a heading.
  if (!r.tableFound && !r.severalCells && LowerCase(first).rfind("com.samsung.", 0) == 0) {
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
      // This row is already data, so it is read at once as the first of the table.
      TableRow(r);
      return;
    }
  }
  if (filled >= 2 && r.firstHeadings.empty()) {
    // Copies up to cellCount, because the strings after it are left over from earlier rows.
    r.firstHeadings.assign(r.cells.begin(), r.cells.begin() + long(r.cellCount));
    r.firstHeadingsLine = r.rowLine;
  }
  r.severalCells |= filled >= 2;
  // The title is the single filled row last seen, and any other row that gets this far clears it.
  // Blank rows and comments do not come here, so a title survives them.
  r.title = filled == 1 ? std::string(first) : std::string();
  ++r.log.otherRows;
}

// A units line is taken in either phase, but a table picks up its unit when it starts, so the line
// counts for the tables after it. Other comments inside a table are skipped without ending it.
void CommentRow(Reading& r) {
  std::string text = LowerCase(Cell(r, 0));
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
  std::string t = LowerCase(text);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  return t == "true" || t == "yes" || t == "1";
}

// "UTC+0900", "+09:00", "-0500": seconds east of UTC; false when the text is none.
bool UtcOffset(std::string_view text, int& seconds) {
  // "UTC+0900" becomes "+0900" and gives 9 * 3600 = 32400; "-05:00" gives -18000. Exactly four
  // digits are needed, so "+9" is refused. On false, seconds is left untouched, and the caller
  // relies on that.
  std::string t = LowerCase(text);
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

// Why a date cell is not read, with the dates SCALEPAD reads.
std::string DateNotRead(const DateCell& d, std::string_view text) {
  if (d.unknownMonthName)
    return "the date " + QuotedCell(text) + " has a text month name in a language SCALEPAD does not read (it reads " +
           kMonthNameLanguages + " month names): save the dates as YYYY-MM-DD";
  return "the date " + QuotedCell(text) +
         " is not understood: SCALEPAD reads dates such as 2025-07-12, 07/12/2025, 12.07.2025, Jul 12, 2025 "
         "and Unix times";
}

// A row of the weight table.
void TableRow(Reading& r) {
  // A reference into r: SeekRow below may replace the layout, so the row returns right after
  // calling it.
  const Layout& l = r.layout;
  std::string_view dateText = Cell(r, l.date);
  DateCell d = ParseDateCell(dateText);
  bool timeAlone = d.form == 'T' && d.seconds >= 0;
  if (!d.ok && !timeAlone) {
    Layout next;
    // The table ends at a blank line, a title row or another heading.
    if (r.blankSeen || FilledCells(r) <= 1 || FindHeading(r, next)) {
      r.phase = Phase::Seeking;
      // The title above the finished table must not name the format of the next one.
      r.title.clear();
      SeekRow(r, false);
      return;
    }
    RefuseLog(r, AtLine(r.rowLine) + DateNotRead(d, dateText));
    return;
  }
  // Cleared by a row with a readable date or time, so blank lines between the rows of a table do
  // not end it.
  r.blankSeen = false;
  // Comes before the counts and the order evidence, so rows of other measurements affect neither.
  if (l.kind >= 0 && !NamesBodyWeight(Cell(r, l.kind))) {
    ++r.log.otherRows;  // another measurement of a long table
    return;
  }
  std::string_view weightText = Cell(r, l.weight);
  if (timeAlone) {
    if (!l.format.dateRows || !r.haveDateRow) {
      RefuseLog(r, AtLine(r.rowLine) + "the time " + QuotedCell(dateText) + " has no date: a date is needed in the " +
                    "date column, or a date row above the times");
      return;
    }
    int seconds = d.seconds;
    // The row takes the day and the form of its date row and keeps its own time, and then goes
    // through the same checks as a full date.
    d = r.dateRow;
    d.seconds = seconds;
  } else if (l.format.dateRows && d.seconds < 0 && Blank(weightText)) {
    r.dateRow = d;  // a date row: the times below it are of this day
    r.haveDateRow = true;
    NoteOrder(r, d, dateText);
    return;
  }
  ++r.log.rowsRead;
  // Interpolated weights are left out before their dates can settle the form or the order.
  if (l.interpolated >= 0 && IsTrue(Cell(r, l.interpolated))) {
    ++r.log.interpolated;
    return;
  }
  // One numeric form per file, since a single order of day and month is decided for all of it:
  // 07/12/2025 followed by 12.07.2025 is refused. Dates with month names and Unix times may stand
  // beside either.
  if (d.form == 'I' || d.form == 'P' || d.form == 'D') {
    if (r.numericForm == 0) {
      r.numericForm = d.form, r.numericFormLine = r.rowLine, r.numericFormText = QuotedCell(dateText);
    } else if (r.numericForm != d.form) {
      RefuseLog(r, AtLine(r.rowLine) + "the dates are written in more than one form (" + QuotedCell(dateText) + " here, " +
                    r.numericFormText + " on line " + std::to_string(r.numericFormLine) +
                    "): save the log with its dates as YYYY-MM-DD");
      return;
    }
  }
  if (r.firstForm == 0) r.firstForm = d.form;
  // A time in the date cell goes before the time column. If neither has one, seconds stays
  // negative and Collect applies no UTC offset.
  if (d.seconds < 0 && l.time >= 0) {
    DateCell t = ParseDateCell(Cell(r, l.time));
    if (t.form == 'T') d.seconds = t.seconds;
  }
  // Comes before the weight is looked at, so a row without a weight still counts as evidence:
  // 25/07/2025 shows the day first.
  NoteOrder(r, d, dateText);

  WeightCell weight = ParseWeightCell(weightText);
  if (!weight.ok) {
    RefuseLog(r, AtLine(r.rowLine) + "the weight " + QuotedCell(weightText) +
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
  // The unit in the weight cell comes first, then the unit column, then the file's unit: "81.4 kg"
  // stays in kilograms under a heading in pounds. A unit column with an unknown word is refused
  // rather than passed over.
  if (sample.unit == WeightUnit::Unknown && l.unit >= 0 && !Blank(Cell(r, l.unit))) {
    sample.unit = UnitWord(Cell(r, l.unit));
    if (sample.unit == WeightUnit::Unknown) {
      RefuseLog(r, AtLine(r.rowLine) + "the unit " + QuotedCell(Cell(r, l.unit)) +
                    " is not understood: SCALEPAD reads kg and lb");
      return;
    }
  }
  if (sample.unit == WeightUnit::Unknown) sample.unit = r.fileUnit;
  int offset = 0;
  // The result is not checked: an empty or unreadable offset leaves 0, and the time stands as
  // written.
  if (l.offset >= 0) UtcOffset(Cell(r, l.offset), offset);
  ++r.log.weightsRead;
  Collect(r, d, sample, offset, dateText);
}

}  // namespace

// Why a file has no weight table, from the first row that looked like a heading.
std::string NoTableMessage(const Reading& r) {
  if (r.firstHeadings.empty())
    return "no table with a date column and a weight column found: a heading such as \"date,weight\" is needed "
           "above the weights";
  bool date = false, weight = false;
  // Had this row held both columns, FindHeading would have started a table, so at least one is
  // missing and the last case below means the date.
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

// Sends a finished row to the code for its phase. A row of empty cells such as ",,," counts as a
// blank line, so it can end a table. Comments are sorted out before the phase is looked at, so
// TableRow does not see them.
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
