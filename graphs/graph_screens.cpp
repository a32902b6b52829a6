// The complete graph screens: the two daily graphs and the single graph, and
// the keys a finished graph answers.
#include "graphs/graph_screens.h"

#include <string>

#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/statistics.h"
#include "print/print_handoff.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const std::string kSelectedTitle = "  Selected Weights  ";

void SetFrame(float left, float right) {
  frameLeft = left;
  frameTop = 88;
  frameRight = right;
  frameBottom = 440;
}

// The day span comes from the current range, so graphStartIndex and recordCount must be set before
// this call.
void SetPanel(float left, float width) {
  plotLeft = left;
  plotWidth = width;
  daySpan = recordCount > 0 ? dayNumbers[RangeEnd()] - dayNumbers[graphStartIndex] : 0;
}

// Row 30 is cleared and marked for the print program, which then takes over.
[[noreturn]] void HandOverToPrinting(bool menuMarker) {
  PrintAt(30, 1, std::string(80, ' '));
  if (menuMarker) PrintAt(30, 1, "W");
  if (exampleDatabase) PrintAt(30, 2, "E");
  StartPrintProgram();
}

// The keys under a finished graph of the range `first`, `count`: "P" prints
// it, "W" switches between the actual weights and the weight lost and draws
// the scale of that range again; any other key ends. A graph of one or two
// points (one: a single day left after the no-weight mark) answers no key
// and ends with the message that asks for more data.
void AnswerGraphKeys(int first, int count, bool menuMarker) {
  for (;;) {
    if (count > 2) ShowGraphKeys();
    DisplayOn();
    WaitKeyOrClick();
    const std::string pressed = UpperKey(key);
    if (count > 2 && pressed == "P") HandOverToPrinting(menuMarker);
    if (count > 2 && pressed == "W") {
      showActual = showActual == 0 ? 1 : 0;
      graphStartIndex = first;
      recordCount = count;
      DrawAxisCaption();
      continue;
    }
    break;
  }
  if (count <= 2) ShowDetailedGraphMessage();
}

}  // namespace

void DropNoWeightMark() {
  // Clamping comes first so that RangeEnd is a valid index when the last weight is read.
  ClampRangeToTable();
  if (recordCount > 0 && weights[RangeEnd()] == 0) --recordCount;
}

std::string ShortDate(int index) {
  std::string date = ReadRecord(index + 3);
  // A short or empty record is padded to ten characters; without that, the second substr could
  // throw.
  date.resize(10, ' ');
  // The century is cut out: "03-09-2021" becomes "03-09-21".
  return date.substr(0, 6) + date.substr(8, 2);
}

std::string PanelDate(int index) {
  // The sample's points lie on consecutive days from 12-12-1996.
  if (sampleMode == 1) return "12-" + std::to_string(11 + index) + "-96";
  return ShortDate(index);
}

void ShowGraphKeys() {
  SetTextColour(3);
  PrintAt(30, 1, "press " + Quoted("P") + " to print this graph, " + Quoted("W") + " to " +
                     (showActual == 0 ? "show actual weights, any other key to exit"
                                      : "show weight lost, or any other key to exit"));
}

void ShowInsufficientData() {
  boxRow = 15;
  boxColumn = 43;
  centreLines = 1;
  SetPanelColours();
  textColour = 8;
  frameWidth = 3;
  frameColour = 3;
  messageLines[1] = "Insufficient Data!!";
  messageLines[2] = " ";
  messageLines[3] = "A sample database with";
  messageLines[4] = "more than 100 entries can";
  messageLines[5] = "be loaded by clicking " + Quoted("File");
  messageLines[6] = "on the menu bar and then";
  messageLines[7] = Quoted("load the 'Example' database");
  ShowTextBox();
}

void ShowDetailedGraphMessage() {
  NewPanelScreen();
  boxRow = 13;
  messageLines[1] = "You will get a much more detailed graph when you enter more data!";
  ShowTextBox();
  PressAnyKeyPanel(22);
}

void ShowDailyGraphs() {
  DropNoWeightMark();
  const int first = graphStartIndex;
  const int count = recordCount;
  const int last = RangeEnd();
  scaleBottom = goalWeight;
  SetUpGraphScreen();
  SetFrame(45, 310);
  DrawPlotFrame();
  SetFrame(335, 600);
  DrawPlotFrame();

  SetTextColour(15);
  PrintAt(5, 16, "All Scalepads");
  PrintAt(5, 51, "Last Ten Scalepads");
  if (count > 0) {
    PrintAt(29, 7, PanelDate(first));
    PrintAt(29, 32, PanelDate(last));
    if (count > 9) PrintAt(29, 68, PanelDate(last));
  }

  SetPanel(45, 265);
  PlotWeights();
  if (count != 2) DrawTrendAndStatistics(10);

  if (count < 10) {
    ShowInsufficientData();
  } else {
    // The last ten share the scale of all weights.
    PrintAt(29, 43, PanelDate(last - 9));
    graphStartIndex = last - 9;
    recordCount = 10;
    SetPanel(335, 265);
    PlotWeights();
    DrawTrendAndStatistics(47);
  }

  AnswerGraphKeys(first, count, true);
}

void ShowGraph() {
  DropNoWeightMark();
  scaleBottom = goalWeight;
  if (graphTitle == kSelectedTitle) scaleBottom = LowestWeightOfRange();
  SetUpGraphScreen();

  SetTextColour(15);
  PrintAt(5, 41 - static_cast<int>(graphTitle.size()) / 2, graphTitle);
  SetFrame(45, 600);
  DrawPlotFrame();
  if (recordCount > 0) {
    PrintAt(29, 7, PanelDate(graphStartIndex));
    PrintAt(29, 68, PanelDate(RangeEnd()));
  }

  SetPanel(45, 555);
  PlotWeights();
  if (skipStatistics == 1) skipStatistics = 0;
  else if (recordCount != 2) DrawTrendAndStatistics(29);
  DisplayOn();

  if (embeddedGraph == 1) {
    SetTextColour(13);
    PrintAt(30, 41 - static_cast<int>(graphSubtitle.size()) / 2, graphSubtitle);
    return;
  }

  AnswerGraphKeys(graphStartIndex, recordCount, menuMode != 0);
}
