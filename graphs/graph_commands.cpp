// The menu's graph commands: which range each one draws, and the sample.
#include <algorithm>
#include <string>

#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "graphs/range_selector.h"

// Each command puts a range of weights into the shared graph state and shows a graph screen. Those
// that plot the database reload it first, which also replaces any sample values left in the
// tables.
void ShowLastWeights(int n) {
  LoadDatabase();
  DropNoWeightMark();
  if (n > recordCount) return;
  lastCount = n;
  // Indexes start at 1: with 30 weights and n = 10, the range runs from 21 to 30.
  graphStartIndex = recordCount - (n - 1);
  recordCount = n;
  graphTitle = "Last " + std::to_string(n) + " Scalepads";
  embeddedGraph = 0;
  ShowGraph();
}

void ShowAllWeights() {
  LoadDatabase();
  DropNoWeightMark();
  if (recordCount <= 2) return;
  graphTitle = "All of your Weights";
  ShowGraph();
}

void ShowSelectedRange() {
  LoadDatabase();
  DropNoWeightMark();
  if (recordCount <= 2) return;
  SelectRange();
  ShowGraph();
}

void ShowSampleGraph() {
  static const float kSampleWeights[21] = {200, 200, 200, 199, 199, 199, 199, 197, 198, 197, 197,
                                           196, 196, 196, 195, 195, 194, 194, 195, 194, 193};
  if (weights.size() < 21) weights.resize(21);
  if (dayNumbers.size() < 21) dayNumbers.resize(21);
  for (int i = 0; i <= 20; ++i) {
    weights[i] = kSampleWeights[i];
    dayNumbers[i] = 1000.0f + i;
  }
  // Points 1 to 20 are drawn; entry 0 only fills the table.
  recordCount = 20;
  userName = "Example";
  sampleMode = 1;
  graphStartIndex = 1;
  ShowDailyGraphs();
  // Later graphs must not inherit the sample's fixed scale and dates.
  sampleMode = 0;
}
