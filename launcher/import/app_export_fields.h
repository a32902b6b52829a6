// The fields the app exports write their weights with: fixed-width digits,
// a time of day, a decimal number, a unit name.
#pragma once

#include <string_view>

#include "launcher/import/weight_samples.h"

// The value of `text` when it is all digits (and not empty), else -1.
int DigitsValue(std::string_view text);

// "HH:MM" or "HH:MM:SS" as seconds into the day; -1 when it is neither.
int ClockSeconds(std::string_view text);

// A finite decimal number such as "165.2" (a "." as the point).
bool DecimalValue(std::string_view text, double& value);

// A weight's unit name as the apps write it ("kg", "lb", "st", "g", "oz"),
// applied to `sample`: its value becomes pounds or kilograms. False for a
// name that is none of these.
bool ApplyUnitName(std::string_view name, WeightSample& sample);
