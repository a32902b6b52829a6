// The graphs' program-wide state.
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "graphs/statistics.h"

// Storage for the variables the graph, statistics and range selector code share through extern
// declarations; everything starts zero or empty, so trendFitted reads as no trend until FitTrend
// succeeds.
float scaleTop = 0;
float lowestWeight = 0;
float scaleBottom = 0;
int showActual = 0;
int sampleMode = 0;
float plotLeft = 0;
float plotWidth = 0;
float daySpan = 0;
float frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;

std::string graphTitle;
std::string graphSubtitle;
int embeddedGraph = 0;
int skipStatistics = 0;
int lastCount = 0;

float slope = 0;
float intercept = 0;
float weeklyChange = 0;
int statColumn = 0;
int trendFitted = 0;

#include "graphs/range_selector.h"
int selectLeft = 0;
int selectRight = 0;
