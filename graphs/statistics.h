// The fitted weekly change, trend line, days to goal and gaining warning.
#pragma once

#include <string>

extern float slope;
extern float intercept;
extern float weeklyChange;
extern int statColumn;

void DrawTrendAndStatistics(int column);
void FitTrend();
void DrawTrendLine();
void ShowWeightChange();

// 1 when the last FitTrend fitted a line: at least 3 points remained and
// their day numbers were not all the same. Otherwise no line and no texts.
extern int trendFitted;

// The weight-change line for a weekly change: false when the change is too
// large to print; otherwise its text and starting column for the screen's
// text column.
bool WeightChangeLine(float change, int column, std::string& text, int& startColumn);
// "N more days to weight goal!" for an estimate in days; empty when the
// estimate is 10000 days or more (or not a number).
std::string DaysToGoalText(double days);
