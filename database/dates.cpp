#include "database/dates.h"

#include <cmath>

#include "database/number_text.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/input/input.h"

namespace {

// Both functions take MM-DD-YYYY texts only; anything else is a fault of the
// caller that must not be turned into a wrong date silently.
void RequireDateText(std::string_view date, const char* message) {
  if (date.size() == 10) return;
  timer::Beep();
  bios::Print(message);
  input::WaitKey();
  control::EndProgram();
}

struct DateFields {
  double month, day, year;
};

DateFields Fields(std::string_view date) {
  return {ParseNumber(date.substr(0, 2)), ParseNumber(date.substr(3, 2)), ParseNumber(date.substr(6, 4))};
}

constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

std::string TwoDigits(double value) {
  std::string text = PlainNumberText(value);
  if (text.size() == 1) text.insert(0, 1, '0');
  return text;
}

// The day of the year (1 for January 1st), with the leap day of a year
// divisible by 4.
double DayOfYear(const DateFields& f) {
  double n = f.day;
  if (f.month >= 1 && f.month <= 12 && f.month == std::floor(f.month))
    n += kDaysBeforeMonth[static_cast<int>(f.month)];
  double t = f.year - 1988;
  if (t == std::floor(t / 4) * 4 && f.month > 2) n += 1;
  return n;
}

}  // namespace

float date2number(std::string_view date) {
  RequireDateText(date, "error date2number");
  DateFields f = Fields(date);
  double t = f.year - 1988;
  if (t < 1) {
    // Counted back from 01-01-1989 (day 366), so that the dates from 1980
    // on get consecutive numbers as well: the four-year steps below go
    // forward only, and would repeat a number at every year's end.
    double yearsBefore = 1 - t;                            // this year up to 1988
    double leapYears = std::floor((1988 - f.year) / 4) + 1;  // 1988, 1984, ... from this year on
    return static_cast<float>(366 + DayOfYear(f) - 1 - 365 * yearsBefore - leapYears);
  }
  double n = 365 * t;
  // One leap day for each full four years after 1988.
  while (t > 4) {
    n += 1;
    t -= 4;
  }
  return static_cast<float>(n + DayOfYear(f));
}

std::string nextdatedown(const std::string& date) {
  RequireDateText(date, "error nextdatedown");
  DateFields f = Fields(date);
  double m = f.month, d = f.day - 1, y = f.year;
  if (d <= 0) {
    m -= 1;
    if (m > 0) {
      int month = static_cast<int>(m);
      if (month == 2) d = (std::fmod(y, 4) == 0) ? 29 : 28;
      else if (month == 4 || month == 6 || month == 9 || month == 11) d = 30;
      else d = 31;
    } else if (m == 0) {
      m = 12;
      d = 31;
      y -= 1;
    }
  }
  return TwoDigits(m) + "-" + TwoDigits(d) + "-" + PlainNumberText(y);
}

std::string TodayText() { return timer::DosDate(); }
