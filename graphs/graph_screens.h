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
