// The apps whose CSV exports the importer knows by their headings: the name
// the summary shows and the unit an app always writes.
#pragma once

#include <string>
#include <vector>

#include "launcher/import/weight_log.h"

struct LogFormat {
  std::string name;
  WeightUnit unit = WeightUnit::Unknown;  // Unknown: the file says it, or the user
  bool dateRows = false;                  // a row with the date, then rows with times
};

// `headings` as in the file; `title` the single cell of the row above the
// heading ("" when none); `samsung` when the file began with Samsung
// Health's name line or its headings carry Samsung's prefix.
LogFormat RecognisedFormat(const std::vector<std::string>& headings, const std::string& title, bool samsung);
