// The DOS date and the clock.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/backend.h"
#include "platform/input/input.h"

namespace timer {
namespace {

// 2000 is a leap year by the 400 rule, 2100 is not.
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A valid MM-DD-YYYY date within the DOS calendar (1980..2099).
bool ValidDate(const std::string& s) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (s.size() != 10 || s[2] != '-' || s[5] != '-') return false;
  // With digits proven at these places, std::stoi below cannot throw.
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int month = std::stoi(s.substr(0, 2));
  int day = std::stoi(s.substr(3, 2));
  int year = std::stoi(s.substr(6, 4));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  // The month was checked above, so the index stays within the table. For 02-29-2024 this gives 28
  // + 1 = 29, and the day passes.
  int days = kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
  return day <= days;
}

}  // namespace

// An empty setting counts as none. A malformed one is reported once per process, and today's date
// is used instead.
std::string DosDate() {
  static bool warned = false;
  if (const char* setting = std::getenv("SCALEPAD_DATE"); setting && *setting) {
    if (ValidDate(setting)) return setting;
    if (!warned) {
      warned = true;
      std::fprintf(stderr, "SCALEPAD_DATE=%s is not a date MM-DD-YYYY; using today's date\n", setting);
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900: March 2024 is held as 2 and 124.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

double TimeOfDay() { return backend::Seconds(); }

double HostTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // 13:30:15.5 gives 46800 + 1800 + 15.5 = 48615.5.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void Pause(double seconds) {
  // NaN, infinity, zero and negative times return at once, without reaching the backend.
  if (std::isfinite(seconds) && seconds > 0) backend::Pause(seconds);
}

void Beep() { backend::Beep(); }

}  // namespace timer
