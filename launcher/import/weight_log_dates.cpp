// The dates of a weight log: a/b/year dates read both ways until the file
// shows which is meant (or the user says), and the days of the reading that
// holds.
#include "launcher/import/weight_log_reading.h"

namespace {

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
    RefuseLog(r, "the dates are month/day/year in some rows (line " + std::to_string(r.monthFirstLine) + ": " +
                  r.monthFirstText + ") and day/month/year in others (line " + std::to_string(r.dayFirstLine) +
                  ": " + r.dayFirstText + "): save the log with its dates as YYYY-MM-DD");
    return false;
  }
  if (r.dayFirstLine != 0) order = 'D';
  else if (r.monthFirstLine != 0 || !r.twoWays) order = 'M';
  else {
    RefuseLog(r, "the dates can be read as month/day/year or as day/month/year: no day is after the 12th" + kAsk);
    return false;
  }
  return true;
}

}  // namespace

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
        r.invalidText[reading] = QuotedCell(dateText);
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
  if (d.first > 12 && r.dayFirstLine == 0) r.dayFirstLine = r.rowLine, r.dayFirstText = QuotedCell(text);
  if (d.second > 12 && r.monthFirstLine == 0) r.monthFirstLine = r.rowLine, r.monthFirstText = QuotedCell(text);
}

void TakeDays(Reading& r) {
  char order = 'M';
  if (!DecideOrder(r, order)) return;
  int reading = order == 'D' && r.bothReadings ? kDayFirst : kMonthFirst;
  if (r.invalidLine[reading] != 0) {
    std::string how = !r.abDates ? "" : order == 'D' ? " (read as day/month/year)" : " (read as month/day/year)";
    RefuseLog(r, AtLine(r.invalidLine[reading]) + "the date " + r.invalidText[reading] + " is no day of the calendar" +
                  how);
    return;
  }
  WeightLog days = FinishDays(r.collectors[reading], r.options.unit);
  if (!days.error.empty()) {
    r.log.error = days.error;
    return;
  }
  WeightLog& log = r.log;
  log.days = std::move(days.days);
  log.convertedFromKilograms = days.convertedFromKilograms;
  log.roundedPounds = days.roundedPounds;
  log.outOfRange = days.outOfRange;
  log.secondOfDay = days.secondOfDay;
  log.dateOutside = days.dateOutside;
  log.dateOrder = OrderName(r, order);
}
