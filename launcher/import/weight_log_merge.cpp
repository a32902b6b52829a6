// Merging the days of a weight log into the records of SCALEPAD.DTA.
#include <set>

#include "database/database.h"
#include "database/number_text.h"
#include "launcher/import/weight_log.h"

LogMerge MergeWeightLog(const std::vector<std::string>& records, const std::vector<LogDay>& days) {
  LogMerge merge;
  std::size_t end = records.size();
  // A no-weight mark is a day like any other: the database has that day, and
  // the log's days go before or after it by date, so that a daily entry
  // after the import finds the last day where it is.
  std::set<int> present;
  for (std::size_t r = 3; r < end; ++r) present.insert(DayFromRecordDate(records[r]));

  std::vector<LogDay> fresh;
  for (const LogDay& d : days) {
    if (present.count(d.day) != 0) ++merge.alreadyThere;
    else fresh.push_back(d);
  }
  merge.added = int(fresh.size());

  std::string body;
  auto add = [&body](const LogDay& d) { body += PaddedRecord(RecordDate(d.day) + WeightText(float(d.pounds)) + " "); };
  std::size_t next = 0;
  // The database's own records keep their order; a new day goes before the
  // first record of a later day (records with unreadable dates are passed by).
  for (std::size_t r = 3; r < end; ++r) {
    int day = DayFromRecordDate(records[r]);
    while (day != 0 && next < fresh.size() && fresh[next].day < day) add(fresh[next++]);
    body += PaddedRecord(records[r]);
  }
  while (next < fresh.size()) add(fresh[next++]);

  std::size_t last = 3 + body.size() / kRecordLength;
  merge.bytes = PaddedRecord(NumberText(double(last))) + PaddedRecord(records.size() > 1 ? records[1] : "") +
                PaddedRecord(records.size() > 2 ? records[2] : "") + body;
  return merge;
}
