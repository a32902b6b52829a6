// The least-squares trend of a panel's weights over their day numbers, the
// trend line and the texts derived from its slope.
#include "graphs/statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/print_using.h"
#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {

// The slope as fitted, before it is cut to single precision. The texts are
// computed from it: in single precision a whole loss of 2 lbs a week comes
// out a hair below -2.00 and is cut down to -2.01.
double fittedSlope = 0;

// True while `slope` still holds the last fitted slope (none was set since).
bool SlopeIsFitted() { return static_cast<float>(fittedSlope) == slope; }

// `value` rounded to 9 significant digits: what is left of a double's noise
// never reaches a hundredth boundary of a weekly change.
double NineDigits(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  return std::strtod(text, nullptr);
}

// The range's last index with a trailing no-weight mark left out.
int FittedEnd() {
  int end = RangeEnd();
  if (end >= graphStartIndex && weights[end] == 0) --end;
  return end;
}

}  // namespace

void FitTrend() {
  ClampRangeToTable();
  trendFitted = 0;
  int end = FittedEnd();
  int n = end - graphStartIndex + 1;
  if (n < 3) return;
  // Sums in double: day numbers in the thousands, squared over up to
  // thousands of points, would lose the slope in single precision.
  double sumWeight = 0, sumDay = 0;
  for (int i = graphStartIndex; i <= end; ++i) {
    sumWeight += weights[i];
    sumDay += dayNumbers[i];
  }
  double meanWeight = sumWeight / n, meanDay = sumDay / n;
  double sdd = 0, swd = 0;
  for (int i = graphStartIndex; i <= end; ++i) {
    double d = dayNumbers[i] - meanDay;
    sdd += d * d;
    swd += (weights[i] - meanWeight) * d;
  }
  // All points on one day number: there is no slope to fit.
  if (!(sdd > 0) || !std::isfinite(swd / sdd)) return;
  fittedSlope = swd / sdd;
  slope = static_cast<float>(fittedSlope);
  intercept = static_cast<float>(meanWeight - meanDay * (swd / sdd));
  trendFitted = 1;
}

void DrawTrendLine() {
  int end = FittedEnd();
  float d0 = dayNumbers[graphStartIndex], d1 = dayNumbers[end];
  float wa = d0 * slope + intercept, wb = d1 * slope + intercept;
  float pixelsPerDay = daySpan != 0 ? plotWidth / daySpan : 0.0f;
  float x1 = plotLeft, y1 = GraphY(wa);
  float x2 = (d1 - d0) * pixelsPerDay + plotLeft, y2 = GraphY(wb);

  // Each end point slides along the line onto the band it left.
  auto along = [&](float y) { return y2 != y1 ? (y - y1) * (x2 - x1) / (y2 - y1) : 0.0f; };
  if (y1 < kBandTop) { x1 = x1 + along(kBandTop); y1 = kBandTop; }
  if (y1 > kBandBottom) { x1 = x1 + along(kBandBottom); y1 = kBandBottom; }
  if (y2 > kBandBottom) { x2 = x1 + along(kBandBottom); y2 = kBandBottom; }
  if (y2 < kBandTop) { x2 = x1 + along(kBandTop); y2 = kBandTop; }
  vga::Line(PixelOf(x1), PixelOf(y1), PixelOf(x2), PixelOf(y2), 9);
}

bool WeightChangeLine(float change, int column, std::string& text, int& startColumn) {
  int digits;
  startColumn = column;
  if (change > -1000 && change <= -100) { digits = 4; startColumn = column - 1; }
  else if (change > -100 && change <= -10) { digits = 3; startColumn = column - 1; }
  else if (change > -10 && change <= -1) digits = 2;
  else if (change > -1 && change < 10) digits = 1;
  else if (change >= 10 && change < 100) digits = 2;
  else if (change >= 100 && change < 1000) { digits = 3; startColumn = column - 1; }
  else return false;
  text = " wt change = " + PrintUsing(change, digits, 2) + " lbs/wk ";
  return true;
}

std::string DaysToGoalText(double days) {
  if (!(days < 10000)) return "";
  // The whole-number part of the number's 7-digit decimal text.
  std::string whole = "1";
  if (days >= 1) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", days);
    whole = buffer;
    whole = whole.substr(0, whole.find('.'));
  }
  bool plural = std::stod(whole) > 1;
  return whole + (plural ? " more days" : " more day") + " to weight goal!";
}

void ShowWeightChange() {
  float hundredths = SlopeIsFitted() ? static_cast<float>(std::floor(NineDigits(700 * fittedSlope)))
                                     : std::floor(700.0f * slope);
  weeklyChange = hundredths / 100;
  std::string text;
  int start;
  if (WeightChangeLine(weeklyChange, statColumn, text, start)) PrintAt(6, start, text);

  if (slope < -0.009f && lowestWeight > scaleBottom) {
    float lastWeight = weights[FittedEnd()];
    float toGo = scaleBottom - lastWeight;
    std::string goal = DaysToGoalText(SlopeIsFitted() ? toGo / fittedSlope : toGo / slope);
    if (!goal.empty()) {
      int column = static_cast<int>(std::floor(13 + statColumn - goal.size() / 2.0));
      PutTextAt(column, 7, goal, 7, 2);
    }
  }
  if (slope > 0.05f) PutTextAt(statColumn + 1, 7, "You are GAINING WEIGHT!", 7, 2);
  SetTextColour(7);
}

void DrawTrendAndStatistics(int column) {
  statColumn = column;
  FitTrend();
  if (trendFitted == 0) return;
  DrawTrendLine();
  ShowWeightChange();
}
