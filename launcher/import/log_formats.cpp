// Known exports, told apart by the headings their apps write.
#include "launcher/import/log_formats.h"

#include <algorithm>

namespace {

// Names the app behind a CSV file by comparing its headings with a table of known exports.
// RecognisedFormat makes the headings and the title plain, then walks the table from the top and
// returns the first row whose conditions all hold. The order of the rows therefore decides between
// formats that both fit, and a file that fits none becomes a plain "CSV log" with an unknown unit.
struct KnownFormat {
  const char* name;
  std::vector<const char*> headings;  // all of them, in any order (plain: see PlainHeading)
  const char* title;                  // the row above the heading, or nullptr
  bool samsung;
  WeightUnit unit;
  bool dateRows;
};

// A file with "date", "weight", "weight trend" and "fat mass" fits both Libra and Withings, and
// gets Libra, the earlier row.
const std::vector<KnownFormat>& Known() {
  static const std::vector<KnownFormat> known = {
      {"Garmin Connect export", {"time", "weight", "change", "bmi"}, nullptr, false, WeightUnit::Unknown, true},
      {"Samsung Health export", {"weight"}, nullptr, true, WeightUnit::Kilograms, false},
      {"Cronometer biometrics", {"day", "group", "metric", "unit", "amount"}, nullptr, false, WeightUnit::Unknown,
       false},
      {"TrendWeight export", {"date", "actual weight", "trend weight"}, nullptr, false, WeightUnit::Unknown, false},
      {"Apple Health records as CSV", {"type", "unit", "startdate", "value"}, nullptr, false, WeightUnit::Unknown,
       false},
      {"Mi Fit / Zepp Life export", {"timestamp", "weight", "fatrate"}, nullptr, false, WeightUnit::Kilograms,
       false},
      {"openScale export", {"datetime", "weight", "fat", "water", "muscle"}, nullptr, false, WeightUnit::Kilograms,
       false},
      {"Libra export", {"date", "weight", "weight trend"}, nullptr, false, WeightUnit::Unknown, false},
      {"Fitbit export", {"date", "weight", "bmi"}, "body", false, WeightUnit::Unknown, false},
      {"Withings export", {"date", "weight", "fat mass"}, nullptr, false, WeightUnit::Unknown, false},
  };
  return known;
}

}  // namespace

LogFormat RecognisedFormat(const std::vector<std::string>& headings, const std::string& title, bool samsung) {
  std::vector<std::string> plain;
  // "Weight (kg)" becomes "weight" here, so a table name with capitals or a unit mark could not
  // match.
  for (const std::string& h : headings) plain.push_back(PlainHeading(h));
  std::string plainTitle = PlainHeading(title);
  for (const KnownFormat& k : Known()) {
    if (k.samsung && !samsung) continue;
    if (k.title != nullptr && plainTitle != k.title) continue;
    // Columns beyond the listed ones do not matter.
    bool all = std::all_of(k.headings.begin(), k.headings.end(), [&](const char* name) {
      return std::find(plain.begin(), plain.end(), name) != plain.end();
    });
    if (all) return {k.name, k.unit, k.dateRows};
  }
  return {"CSV log", WeightUnit::Unknown, false};
}
