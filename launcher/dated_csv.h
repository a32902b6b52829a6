// The weights with their dates as CSV that today's spreadsheets read:
// a heading "date,weight_lb,weight_kg", ISO 8601 dates, CR LF line ends.
#pragma once

#include <string>
#include <vector>

struct DatedCsv {
  std::string text;
  int rows = 0;
  int noWeightMarks = 0;  // left out
  int unreadable = 0;     // records whose date is no date, left out
};

// `records` are the weight records of SCALEPAD.DTA (15 bytes each), in order.
DatedCsv DatedCsvText(const std::vector<std::string>& records);
