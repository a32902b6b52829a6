// The graph screens and the keys a finished graph answers.
#pragma once

#include <string>

extern std::string graphTitle;
extern std::string graphSubtitle;
extern int embeddedGraph;
extern int skipStatistics;
extern int lastCount;

void ShowDailyGraphs();
void ShowGraph();
void ShowLastWeights(int n);
void ShowAllWeights();
void ShowSelectedRange();
void ShowSampleGraph();
void ShowGraphKeys();
// "month-day-two-digit-year" of weight index i, read from the open database.
std::string ShortDate(int index);

// Leaves a trailing no-weight mark (weight 0) out of the current range.
void DropNoWeightMark();
// The date shown under a panel for weight index i: the short date from the
// database, or the built-in sample's date while the sample graph is drawn.
std::string PanelDate(int index);
// The box shown in place of the last-ten panel when there are fewer than ten.
void ShowInsufficientData();
// The screen after a graph of only one or two points.
void ShowDetailedGraphMessage();
