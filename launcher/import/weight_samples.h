// One weight as an export file holds it, before it becomes a day of the
// database: every reader of a log (CSV, an app's XML, JSON or archive)
// hands its weights on as samples, and one collector turns them into one
// weight in whole pounds per day.
#pragma once

#include <functional>
#include <string>

#include "launcher/import/weight_log.h"

struct WeightSample {
  int day = 0;        // YYYYMMDD
  int seconds = -1;   // time of day, -1 when the file gives none
  double value = 0;   // in `unit`
  WeightUnit unit = WeightUnit::Unknown;  // Unknown: the file does not say
  long line = 0;      // the file line the weight was read from (1 = first)
};

using SampleSink = std::function<void(const WeightSample&)>;

// What an app-export reader found: whether the file is of its format at all,
// the format's name for the summary ("Apple Health export"), the number of
// weight records it handed on, and why a file of its format was refused.
struct AppExportRead {
  bool recognised = false;
  std::string format;
  long records = 0;
  long otherRecords = 0;  // records of other kinds, passed over
  std::string error;      // "" when the file was read
};
