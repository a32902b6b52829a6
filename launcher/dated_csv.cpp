/*
 * Builds the CSV one row per record in the given order; a record that gives no row is counted
 * instead, so the three counts add up to the number of records.
 */
#include "launcher/dated_csv.h"

#include <cstdio>

#include "database/database.h"
#include "database/number_text.h"
#include "launcher/import/weight_log.h"

namespace {

constexpr double kKilogramsPerPound = 0.45359237;

}  // namespace

DatedCsv DatedCsvText(const std::vector<std::string>& records) {
  DatedCsv csv;
  csv.text = "date,weight_lb,weight_kg\r\n";
  for (std::string record : records) {
    record.resize(kRecordLength, ' ');
    double pounds = ParseNumber(WeightField(record));
    int day = DayFromRecordDate(record);
    // Tested before the date, so a record lacking both counts once, as a no-weight mark.
    if (pounds == 0) {
      ++csv.noWeightMarks;
      continue;
    }
    if (day == 0) {
      ++csv.unreadable;
      continue;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s,%.1f\r\n", day / 10000, (day / 100) % 100, day % 100,
                  PlainNumberText(pounds).c_str(), pounds * kKilogramsPerPound);
    csv.text += line;
    ++csv.rows;
  }
  return csv;
}
