// One weight in whole pounds per day, from the samples every reader of a log
// hands on: kilograms converted, rounded half up, 90..500 lbs kept, dates
// from 01-01-1980 to today kept, and of several weights of a day the latest
// by its time, else the last in the log's own order.
#pragma once

#include <vector>

#include "launcher/import/weight_log.h"
#include "launcher/import/weight_samples.h"

// The weight kept for one day under one reading of the units; pounds 0 when
// the day has none.
struct DayPick {
  int seconds = -1;
  short pounds = 0;
};

// The units a sample can be read in: as the file states it, or (a file that
// does not say) as kilograms or as pounds, whichever the user names.
enum : int { kStatedUnit, kUnstatedAsKilograms, kUnstatedAsPounds, kUnitReadings };

struct DayEntry {
  DayPick forwards[kUnitReadings];   // later in the file wins a tie of times
  DayPick backwards[kUnitReadings];  // earlier wins (a log listing its newest day first)
  int weights[kUnitReadings] = {};   // weights of the day in range
};

struct UnitCounts {
  int convertedFromKilograms = 0;
  int roundedPounds = 0;
  int outOfRange = 0;
};

struct DayCollector {
  int today = 0;                    // YYYYMMDD, the last day taken
  std::vector<DayEntry> days;       // by days since 01-01-1980
  UnitCounts counts[kUnitReadings];
  int dateOutside = 0;
  int firstDay = 0, lastDay = 0;    // of the first and the last sample taken
  long samples = 0;                 // samples with a date in range
  long firstKilogramsLine = 0, firstPoundsLine = 0, firstUnstatedLine = 0;
};

// A collector for a log read on `today` (YYYYMMDD).
DayCollector StartDays(int today);

void CollectSample(DayCollector& collector, const WeightSample& sample);

// The days, ascending, and the counts. `given` is the unit the user named
// (Unknown: none): it reads the samples whose file does not say, and must
// agree with those whose file does. On a refusal `error` says why.
WeightLog FinishDays(const DayCollector& collector, WeightUnit given);

// Days since 01-01-1980 of a valid YYYYMMDD, and back.
int DayIndex(int yyyymmdd);
int DayOfIndex(int index);

// The unit's name in messages: "kilograms" or "pounds".
const char* UnitNoun(WeightUnit unit);
