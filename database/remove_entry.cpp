/*
 * Removes the newest entry of the database, choosing one of three ways by what the loaded weight
 * table ends with. A no-weight mark is removed after a plain question, a weight with others before
 * it after a question under the graph, and a lone weight at once. An empty database changes
 * nothing, and all paths end by refreshing the menu.
 */
#include "database/remove_entry.h"

#include "core/prompts.h"
#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_screens.h"
#include "platform/video/bios_text.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

const char* const kQuestion = " Are you sure that you want to remove the last entry?  {Y/N} ";
const char* const kBlinkingQuestion =
    " Are you sure that you want to remove the last entry?  {Y/N) ";
constexpr double kBlinkSeconds = 0.4;

void RemoveMark() {
  NewPanelScreen();
  SetMessageLines({"You did not enter a weight the last time you ran SCALEPAD",
                   "Do you want that mark removed from the database?", " ", " ", " ", " "});
  boxRow = 15;
  centreLines = 1;
  ShowTextBox();
  DisplayOn();
  if (ChoicePrompt(ChoiceInstance::RemoveMark) == "Y") RemoveLastRecord();
}

// Waits for Y or N while the question under the graph blinks.
std::string BlinkingAnswer() {
  // The keyboard is polled, not waited on, so that the loop can redraw the question in colours 5
  // and 13 by turns.
  double lastDrawn = timer::TimeOfDay();
  int colour = 5;
  for (;;) {
    std::string answer = UpperKey(PollKey());
    if (answer == "Y" || answer == "N") return answer;
    double now = timer::TimeOfDay();
    if (now < lastDrawn) lastDrawn = now;  // the clock passed midnight
    if (now - lastDrawn > kBlinkSeconds) {
      SetTextColour(colour);
      PrintAt(30, 11, kBlinkingQuestion);
      colour = (colour == 13) ? 5 : 13;
      lastDrawn = now;
    }
  }
}

void RemoveAfterGraph() {
  graphTitle = "All of your Weight Data";
  graphSubtitle = kQuestion;
  // Set only around this call; the graph of the remaining data further down is drawn with it off.
  embeddedGraph = 1;
  ShowGraph();
  embeddedGraph = 0;
  if (BlinkingAnswer() == "Y") {
    RemoveLastRecord();
    // Reloaded so that recordCount and the plotted weights no longer include the removed entry.
    LoadDatabase();
    NewPanelScreen();
    SetMessageLines({"Last Weight Removed"});
    boxRow = 10;
    frameWidth = 10;
    frameColour = 3;
    ShowTextBox();
    PressAnyKeyPanel(18, recordCount > 1 ? "press any key to see remaining data plotted"
                                         : "press any key to continue");
    // With three weights before the removal two remain and are plotted; with two, one remains and
    // no graph follows.
    if (recordCount > 1) {
      graphTitle = "All of your Weight Data - Last Entry Just Removed";
      ShowGraph();
    }
  }
  vga::SetMode(3);
  bios::ClearScreen();
}

// The only weight goes without a question; the file is still open.
void RemoveOnlyWeight() {
  // Record 1 first, as in RemoveLastRecord.
  WriteRecord(1, "3");
  // Record 4 holds the first weight. It is blanked only once the new end is on the disk, so a
  // failed commit leaves the weight's text in place.
  if (dos::Commit(1)) WriteRecord(4, std::string(kRecordLength, ' '));
  dos::CloseAll();
  NewPanelScreen();
  SetMessageLines({"Last Weight Removed!", "(there are no more weights in your database)"});
  boxRow = 12;
  centreLines = 1;
  ShowTextBox();
  PressAnyKeyPanel(18);
}

}  // namespace

void RemoveLastEntry() {
  LoadDatabase();
  int n = recordCount;
  // A weight of 0 with a real day number is the no-weight mark. It is tested first, so a mark that
  // is the only entry also gets its question.
  if (n >= 1 && weights[n] == 0 && dayNumbers[n] != 0) {
    RemoveMark();
  } else if (n > 1) {
    RemoveAfterGraph();
  } else if (n == 1) {
    RemoveOnlyWeight();
  }
  MenuRefresh();
}
