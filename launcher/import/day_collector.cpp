// The day collector: samples in, one weight in whole pounds per day out.
#include "launcher/import/day_collector.h"

#include <cmath>
#include <string>

namespace {

constexpr double kPoundsPerKilogram = 2.20462262185;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int year, int month, int day) {
  // January and February count to the year before, so that the year starts in March and a leap day
  // is its last day.
  year -= month <= 2;
  // Division cuts toward zero, so years below zero are shifted first to round down.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves day 0 from March 1 of year 0 to 1970-01-01. For
  // 1980-01-01: era 4, yoe 379, doy 306, doe 138732, which gives 3652.
  return era * 146097 + doe - 719468;
}

const long kEpoch1980 = DaysFromCivil(1980, 1, 1);

// The pick of one reading, taking a later time (and, forwards, a later
// place in the file at the same time).
void Pick(DayPick& pick, int seconds, int pounds, bool laterWinsTie) {
  // An empty pick takes anything. A sample without a time has -1, so it loses to any timed one and
  // ties with another untimed one.
  if (pick.pounds != 0 && (seconds < pick.seconds || (seconds == pick.seconds && !laterWinsTie))) return;
  pick = {seconds, short(pounds)};
}

// Counts a value read in `unit` and gives its whole pounds, 0 when out of range.
int WholePounds(double value, WeightUnit unit, UnitCounts& counts) {
  // 75 kilograms are 165.35 and become 165, counted as converted; 165.5 pounds become 166, counted
  // as rounded. A value is counted here even if its range then rules it out.
  if (unit == WeightUnit::Kilograms) {
    value *= kPoundsPerKilogram;
    ++counts.convertedFromKilograms;
  } else if (value != std::floor(value)) {
    ++counts.roundedPounds;
  }
  double whole = std::floor(value + 0.5);  // half up
  // The range is judged on the rounded number. The 0 returned outside it means no weight, as in
  // DayPick.
  if (!WeightInRange(whole)) {
    ++counts.outOfRange;
    return 0;
  }
  return int(whole);
}

void Take(DayCollector& c, int index, int reading, int seconds, double value, WeightUnit unit) {
  int pounds = WholePounds(value, unit, c.counts[reading]);
  if (pounds == 0) return;
  DayEntry& entry = c.days[std::size_t(index)];
  // Which end of the log is newest is known only after the last sample, so both answers to a tie
  // are kept and FinishDays chooses.
  Pick(entry.forwards[reading], seconds, pounds, true);
  Pick(entry.backwards[reading], seconds, pounds, false);
  ++entry.weights[reading];
}

}  // namespace

const char* UnitNoun(WeightUnit unit) { return unit == WeightUnit::Kilograms ? "kilograms" : "pounds"; }

int DayIndex(int yyyymmdd) {
  return int(DaysFromCivil(yyyymmdd / 10000, (yyyymmdd / 100) % 100, yyyymmdd % 100) - kEpoch1980);
}

int DayOfIndex(int index) {
  // Civil date of a day count (the inverse of DaysFromCivil).
  long z = index + kEpoch1980 + 719468;
  // Undoes DaysFromCivil step by step. Index 0 gives z 723120, era 4, doe 138732, yoe 379, doy 306
  // and mp 10, which is January 1, 1980.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = int(doy - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  const int year = int(yoe + era * 400 + (month <= 2));
  return year * 10000 + month * 100 + day;
}

DayCollector StartDays(int today) {
  DayCollector c;
  c.today = today;
  return c;
}

void CollectSample(DayCollector& c, const WeightSample& s) {
  int y = s.day / 10000, m = (s.day / 100) % 100, d = s.day % 100;
  // Checked before DayIndex, whose result is used as a position in `days`. As YYYYMMDD numbers,
  // dates compare in calendar order.
  if (!ValidDay(y, m, d) || s.day < kFirstLogDay || s.day > c.today) {
    ++c.dateOutside;
    return;
  }
  int index = DayIndex(s.day);
  // Days skipped over get empty entries, which FinishDays leaves out.
  if (std::size_t(index) >= c.days.size()) c.days.resize(std::size_t(index) + 1);
  // First and last in order of arrival, not earliest and latest; comparing them tells FinishDays
  // which way the log runs.
  if (c.samples++ == 0) c.firstDay = s.day;
  c.lastDay = s.day;
  int seconds = s.seconds >= 0 && s.seconds < 86400 ? s.seconds : -1;
  switch (s.unit) {
    case WeightUnit::Kilograms:
      // 0 means no such sample yet, so a sample without a line number is noted as -1, and messages
      // then name no line.
      if (c.firstKilogramsLine == 0) c.firstKilogramsLine = s.line > 0 ? s.line : -1;
      Take(c, index, kStatedUnit, seconds, s.value, s.unit);
      break;
    case WeightUnit::Pounds:
      if (c.firstPoundsLine == 0) c.firstPoundsLine = s.line > 0 ? s.line : -1;
      Take(c, index, kStatedUnit, seconds, s.value, s.unit);
      break;
    case WeightUnit::Unknown:
      if (c.firstUnstatedLine == 0) c.firstUnstatedLine = s.line > 0 ? s.line : -1;
      // The unit is settled only in FinishDays, so both readings are kept apart, counts included:
      // 150 is 331 pounds in one and 150 in the other.
      Take(c, index, kUnstatedAsKilograms, seconds, s.value, WeightUnit::Kilograms);
      Take(c, index, kUnstatedAsPounds, seconds, s.value, WeightUnit::Pounds);
      break;
  }
}

// Leaves the collector unchanged, so it can be asked again with another unit.
WeightLog FinishDays(const DayCollector& c, WeightUnit given) {
  WeightLog log;
  log.dateOutside = c.dateOutside;
  auto at = [](long line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); };
  if (given == WeightUnit::Unknown && c.firstUnstatedLine != 0) {
    log.error = at(c.firstUnstatedLine) +
                "the file does not say whether the weights are kilograms or pounds: give --kg or --lb";
    return log;
  }
  long against = given == WeightUnit::Kilograms ? c.firstPoundsLine
                 : given == WeightUnit::Pounds  ? c.firstKilogramsLine
                                                : 0;
  // A single sample stated in the other unit is enough to refuse, and -1 counts as well as a real
  // line.
  if (against != 0) {
    WeightUnit stated = given == WeightUnit::Kilograms ? WeightUnit::Pounds : WeightUnit::Kilograms;
    log.error = at(against) + "the weight is in " + UnitNoun(stated) + " in the file, the option says " +
                UnitNoun(given) + ": leave the option out";
    return log;
  }
  int unstated = given == WeightUnit::Kilograms ? kUnstatedAsKilograms : kUnstatedAsPounds;
  // Without a named unit this point is reached only if each sample stated its own, so the unstated
  // reading has nothing to add.
  bool useUnstated = given != WeightUnit::Unknown;
  for (int r : {int(kStatedUnit), unstated}) {
    if (r == unstated && !useUnstated) continue;
    log.convertedFromKilograms += c.counts[r].convertedFromKilograms;
    log.roundedPounds += c.counts[r].roundedPounds;
    log.outOfRange += c.counts[r].outOfRange;
  }
  // A log that starts with its newest day lists a day's weights newest first too.
  bool backwards = c.samples > 1 && c.firstDay > c.lastDay;
  for (std::size_t i = 0; i < c.days.size(); ++i) {
    const DayEntry& e = c.days[i];
    const DayPick* picks = backwards ? e.backwards : e.forwards;
    DayPick best = picks[kStatedUnit];
    int weights = e.weights[kStatedUnit];
    if (useUnstated) {
      weights += e.weights[unstated];
      const DayPick& other = picks[unstated];
      // Stated and unstated samples never share a file in practice; the later time wins.
      if (other.pounds != 0 && (best.pounds == 0 || other.seconds > best.seconds)) best = other;
    }
    if (best.pounds == 0) continue;
    // The day's weights that were not kept: three in range add 2. A pick exists only where at
    // least one was counted, so this never goes negative.
    log.secondOfDay += weights - 1;
    log.days.push_back({DayOfIndex(int(i)), best.pounds});
  }
  return log;
}
