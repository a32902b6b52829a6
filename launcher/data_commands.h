// The launcher's host-side commands on the installed database
// C:\BRODMARK\SCALEPAD\SCALEPAD.DTA: importing a weight log kept elsewhere,
// and exporting the weights with their dates. Both print what they did and
// return the process's exit status.
#pragma once

#include <string>

#include "launcher/import/weight_log.h"

struct ImportRequest {
  std::string file;  // host path of the log
  WeightUnit unit = WeightUnit::Unknown;
  char dateOrder = 0;  // 'M' --mdy, 'D' --dmy, 0: from the dates
  std::string name;  // for a new database only
  std::string goal;
};

int ImportWeightLog(const ImportRequest& request);
int ExportDatedCsv(const std::string& file);
