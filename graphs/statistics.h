// The fitted weekly change, trend line, days to goal and gaining warning.
#pragma once

extern float slope;
extern float intercept;
extern float weeklyChange;
extern int statColumn;

void DrawTrendAndStatistics(int column);
void FitTrend();
void DrawTrendLine();
void ShowWeightChange();
