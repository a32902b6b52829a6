// Importing weight logs of other apps: reading a log of N rows (kilograms,
// two weights on every tenth day, newest first) and merging its days into a
// database that already holds every other day. Prints the time of each size
// and its growth over the size before.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "export/weight_log.h"

namespace {

// YYYY-MM-DD of day d counted from 1990-01-01 (every fourth year a leap year).
void DateOfDay(long d, int& year, int& month, int& day) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  year = 1990;
  while (d >= (year % 4 == 0 ? 366 : 365)) d -= (year++ % 4 == 0 ? 366 : 365);
  month = 0;
  while (d >= lengths[month] + (month == 1 && year % 4 == 0)) d -= lengths[month] + (month == 1 && year % 4 == 0), ++month;
  ++month;
  day = int(d) + 1;
}

std::string Log(long rows) {
  std::string text = "Date,\"Weight (kg)\",\"Fat mass (kg)\"\r\n";
  char line[96];
  for (long i = rows - 1; i >= 0; --i) {
    int y, m, d;
    DateOfDay(i, y, m, d);
    std::snprintf(line, sizeof line, "\"%04d-%02d-%02d 07:%02ld:00\",%.2f,20.1\r\n", y, m, d, i % 60,
                  70 + (i % 200) / 10.0);
    text += line;
    if (i % 10 == 0) {
      std::snprintf(line, sizeof line, "\"%04d-%02d-%02d 21:00:00\",%.2f,\r\n", y, m, d, 71.0);
      text += line;
    }
  }
  return text;
}

std::vector<std::string> Database(long days) {
  std::vector<std::string> records = {" 3             ", " 150           ", "Ann            "};
  for (long i = 0; i < days; i += 2) {
    int y, m, d;
    DateOfDay(i, y, m, d);
    char record[32];
    std::snprintf(record, sizeof record, "%02d-%02d-%04d 150 ", m, d, y);
    records.push_back(record);
  }
  return records;
}

}  // namespace

int main() {
  double previous = 0;
  for (long rows : {365L, 3650L, 36500L}) {
    std::string log = Log(rows);
    std::vector<std::string> records = Database(rows);
    auto start = std::chrono::steady_clock::now();
    WeightLog read = ReadWeightLog(log, LogOptions{WeightUnit::Unknown, 0, 20991231});
    LogMerge merge = MergeWeightLog(records, read.days);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("import of %6ld days (%7zu bytes): %8.2f ms, %d days added%s", rows, log.size(), ms, merge.added,
                read.error.empty() ? "" : " (refused)");
    if (previous > 0) std::printf(", x%.1f for x10 rows", ms / previous);
    std::printf("\n");
    previous = ms;
  }
  return 0;
}
