// Reading a weight log: the rows (through libcsv), the heading, the date
// order, the units, and one weight per day.
#include <csv.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "export/day_collector.h"
#include "export/weight_log.h"

namespace {

constexpr int kHeadingSearchRows = 10;  // a preamble of a few lines is skipped

struct Row {
  int number = 0;  // counted from 1 over the rows that are not blank
  std::vector<std::string> cells;
};

struct Rows {
  std::vector<Row> rows;
  Row current;
};

void AddCell(void* text, std::size_t length, void* data) {
  auto* rows = static_cast<Rows*>(data);
  rows->current.cells.emplace_back(text == nullptr ? "" : std::string(static_cast<char*>(text), length));
}

void EndRow(int, void* data) {
  auto* rows = static_cast<Rows*>(data);
  Row row = std::move(rows->current);
  rows->current = Row{};
  bool blank = std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) {
    return c.find_first_not_of(" \t") == std::string::npos;
  });
  if (blank || (!row.cells.empty() && !row.cells[0].empty() && row.cells[0][0] == '#')) return;  // comments
  row.number = int(rows->rows.size()) + 1;
  rows->rows.push_back(std::move(row));
}

int OnlySpace(unsigned char c) { return c == ' '; }

// The separator of the first line that is not blank or a comment: the most
// frequent of tab, semicolon and comma outside quotes (a tie goes to the
// semicolon over the comma, which may be a decimal comma).
unsigned char Separator(std::string_view text) {
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos && line[0] != '#') {
      int tabs = 0, semicolons = 0, commas = 0;
      bool quoted = false;
      for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        tabs += c == '\t', semicolons += c == ';', commas += c == ',';
      }
      if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
      if (semicolons > 0 && semicolons >= commas) return ';';
      return ',';
    }
    if (end == std::string_view::npos) return ',';
    at = end + 1;
  }
}

bool ReadRows(std::string_view text, Rows& rows) {
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) return false;
  unsigned char separator = Separator(text);
  csv_set_delim(&parser, separator);
  if (separator == '\t') csv_set_space_func(&parser, OnlySpace);
  bool ok = csv_parse(&parser, text.data(), text.size(), AddCell, EndRow, &rows) == text.size();
  ok = csv_fini(&parser, AddCell, EndRow, &rows) == 0 && ok;
  csv_free(&parser);
  return ok;
}

struct Layout {
  int headingRow = -1;  // index into rows; -1: no heading, the data start at once
  int dateColumn = -1, weightColumn = -1;
  WeightUnit unit = WeightUnit::Unknown;
};

// A weight column in pounds wins over one in kilograms, and either over one
// with no unit (a log with both gives the exact pounds).
int UnitPreference(WeightUnit unit) {
  return unit == WeightUnit::Pounds ? 0 : unit == WeightUnit::Kilograms ? 1 : 2;
}

bool FindHeading(const Row& row, Layout& layout) {
  int dateRank = 1 << 30, weightRank = 1 << 30;
  Layout found;
  for (int c = 0; c < int(row.cells.size()); ++c) {
    WeightUnit unit;
    int rank;
    Column column = ColumnOf(row.cells[std::size_t(c)], unit, rank);
    if (column == Column::Date && rank < dateRank) {
      dateRank = rank;
      found.dateColumn = c;
    } else if (column == Column::Weight) {
      int preference = UnitPreference(unit) * 1000 + rank;
      if (preference < weightRank) {
        weightRank = preference;
        found.weightColumn = c;
        found.unit = unit;
      }
    }
  }
  if (found.dateColumn < 0 || found.weightColumn < 0) return false;
  found.headingRow = layout.headingRow;
  layout = found;
  return true;
}

bool FindLayout(const std::vector<Row>& rows, Layout& layout) {
  for (int r = 0; r < int(rows.size()) && r < kHeadingSearchRows; ++r) {
    layout.headingRow = r;
    if (FindHeading(rows[std::size_t(r)], layout)) return true;
  }
  // No heading: a plain "date,weight" list.
  if (!rows.empty() && rows[0].cells.size() >= 2 && ParseDateCell(rows[0].cells[0]).ok &&
      ParseWeightCell(rows[0].cells[1]).ok) {
    layout = Layout{-1, 0, 1, WeightUnit::Unknown};
    return true;
  }
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text.substr(0, 40) + "\""; }

std::string RowError(const Row& row, const std::string& what) {
  return "row " + std::to_string(row.number) + ": " + what;
}

const std::string kAskIso = " (save the log with dates as YYYY-MM-DD to import it)";

// Which of a/b/year is the month: 'M' month first, 'D' day first. Decided by
// the dates themselves; a file whose dates could be read both ways is refused.
bool DecideOrder(const std::vector<DateCell>& dates, char& order, std::string& error) {
  bool dayFirst = false, monthFirst = false, twoWays = false;
  char form = 0;
  for (const DateCell& d : dates) {
    if (form != 0 && d.form != form) {
      error = "the dates are written in more than one form" + kAskIso;
      return false;
    }
    form = d.form;
    if (d.form == 'I') continue;
    dayFirst |= d.first > 12;
    monthFirst |= d.second > 12;
    twoWays |= d.first != d.second;
  }
  if (form == 'I') order = 'I';
  else if (form == 'D') order = 'D';  // day.month.year is the only order written with dots
  else if (dayFirst && monthFirst) {
    error = "the dates are month/day/year in some rows and day/month/year in others" + kAskIso;
    return false;
  } else if (dayFirst) order = 'D';
  else if (monthFirst || !twoWays) order = 'M';
  else {
    error = "the dates can be read as month/day/year or as day/month/year: no day is after the 12th" + kAskIso;
    return false;
  }
  return true;
}

std::string OrderName(char order, char form) {
  if (order == 'I') return "YYYY-MM-DD";
  if (form == 'D') return "D.M.Y";
  return order == 'D' ? "D/M/Y" : "M/D/Y";
}

const char* UnitName(WeightUnit unit) { return unit == WeightUnit::Kilograms ? "kilograms" : "pounds"; }

std::string Cell(const Row& row, int column) {
  return std::size_t(column) < row.cells.size() ? row.cells[std::size_t(column)] : "";
}

// First pass: every date of the data rows is read, so that their order is
// known before any of them is taken.
bool ReadDates(const Rows& rows, const Layout& layout, WeightLog& log, std::vector<const Row*>& data,
               std::vector<DateCell>& dates) {
  for (std::size_t r = std::size_t(layout.headingRow + 1); r < rows.rows.size(); ++r) {
    const Row& row = rows.rows[r];
    ++log.rowsRead;
    DateCell date = ParseDateCell(Cell(row, layout.dateColumn));
    if (!date.ok) {
      log.error = RowError(row, "the date " + Quoted(Cell(row, layout.dateColumn)) + " is not understood");
      return false;
    }
    data.push_back(&row);
    dates.push_back(date);
  }
  return true;
}

// The weight of one row as a sample for the collector; false when the row
// refuses the file.
bool RowSample(const Row& row, const Layout& layout, WeightLog& log, WeightSample& sample, bool& empty) {
  std::string text = Cell(row, layout.weightColumn);
  WeightCell weight = ParseWeightCell(text);
  if (!weight.ok) {
    log.error = RowError(row, "the weight " + Quoted(text) + " is not understood");
    return false;
  }
  empty = weight.empty;
  sample.value = weight.value;
  sample.unit = weight.unit != WeightUnit::Unknown ? weight.unit : layout.unit;
  sample.line = row.number;
  return true;
}

}  // namespace

WeightLog ReadWeightLog(std::string_view bytes, WeightUnit given, int today) {
  WeightLog log;
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    log.error = "the file is in UTF-16: save it as UTF-8 or plain text";
    return log;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  Rows rows;
  Layout layout;
  if (!ReadRows(bytes, rows)) {
    log.error = "the file cannot be read as CSV";
    return log;
  }
  if (!FindLayout(rows.rows, layout)) {
    log.error = "no date column and weight column found (a heading such as \"date,weight\" is needed)";
    return log;
  }
  if (given != WeightUnit::Unknown && layout.unit != WeightUnit::Unknown && given != layout.unit) {
    log.error = std::string("the weight column is in ") + UnitName(layout.unit) + ", the option says " +
                UnitName(given);
    return log;
  }
  std::vector<const Row*> data;
  std::vector<DateCell> dates;
  char order = 'I';
  if (!ReadDates(rows, layout, log, data, dates) || !DecideOrder(dates, order, log.error)) return log;
  log.dateOrder = OrderName(order, dates.empty() ? 'I' : dates[0].form);

  DayCollector collector = StartDays(today);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Row& row = *data[i];
    const DateCell& d = dates[i];
    int month = order == 'D' ? d.second : d.first;
    int day = order == 'D' ? d.first : d.second;
    if (!ValidDay(d.year, month, day)) {
      log.error = RowError(row, "the date " + Quoted(Cell(row, layout.dateColumn)) + " is no day of the calendar");
      return log;
    }
    WeightSample sample;
    sample.day = d.year * 10000 + month * 100 + day;
    sample.seconds = d.seconds;
    bool empty = false;
    if (sample.day >= kFirstLogDay && sample.day <= today) {
      if (!RowSample(row, layout, log, sample, empty)) return log;
      if (empty) {
        ++log.withoutWeight;
        continue;
      }
    }
    CollectSample(collector, sample);
  }
  WeightLog days = FinishDays(collector, given);
  days.rowsRead = log.rowsRead;
  days.withoutWeight = log.withoutWeight;
  days.dateOrder = log.dateOrder;
  return days;
}
