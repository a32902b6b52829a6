/*
 * Turns text fields into numbers strictly: a field is taken whole or refused with -1 or false, so
 * stray characters are never silently cut off.
 */
#include "launcher/import/app_export_fields.h"

#include <charconv>
#include <cmath>
#include <string>

int DigitsValue(std::string_view text) {
  // Eight digits at most give 99999999, which fits an int, so the loop cannot overflow. A sign is
  // refused like any other non-digit.
  if (text.empty() || text.size() > 8) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int ClockSeconds(std::string_view text) {
  if (text.size() != 5 && text.size() != 8) return -1;
  if (text[2] != ':' || (text.size() == 8 && text[5] != ':')) return -1;
  int hours = DigitsValue(text.substr(0, 2)), minutes = DigitsValue(text.substr(3, 2));
  int seconds = text.size() == 8 ? DigitsValue(text.substr(6, 2)) : 0;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return -1;
  // "07:30:00" gives 7 * 3600 + 30 * 60 = 27000; "24:00" was refused above.
  return hours * 3600 + minutes * 60 + seconds;
}

bool DecimalValue(std::string_view text, double& value) {
  if (text.empty() || text.size() > 40) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // from_chars stops at the first character it cannot use, so "165.2x" is refused although `value`
  // then holds 165.2. It also accepts "inf" and "nan", which isfinite turns away.
  return error == std::errc() && stop == end && std::isfinite(value);
}

// Scales the value in place, so `sample.value` must be set first and the call made once: 11.5 "st"
// becomes 161 pounds. An unknown name leaves the sample as it was.
bool ApplyUnitName(std::string_view name, WeightSample& sample) {
  std::string unit = LowerCase(name);
  struct Scale {
    const char* name;
    WeightUnit unit;
    double factor;
  };
  // Stones and ounces are pounds, grams kilograms, all exactly.
  static const Scale kScales[] = {
      {"kg", WeightUnit::Kilograms, 1},       {"kgs", WeightUnit::Kilograms, 1},
      {"kilograms", WeightUnit::Kilograms, 1}, {"g", WeightUnit::Kilograms, 0.001},
      {"lb", WeightUnit::Pounds, 1},          {"lbs", WeightUnit::Pounds, 1},
      {"pounds", WeightUnit::Pounds, 1},      {"st", WeightUnit::Pounds, 14},
      {"oz", WeightUnit::Pounds, 1.0 / 16},
  };
  for (const Scale& scale : kScales)
    if (unit == scale.name) {
      sample.unit = scale.unit;
      sample.value *= scale.factor;
      return true;
    }
  return false;
}
