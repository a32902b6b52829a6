// The range selector: two vertical lines on the graph of all weights, moved
// point by point with the keyboard; Enter graphs the run between them.
#include "graphs/range_selector.h"

#include <string>

#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// The same text is drawn at the start and printed again in another colour after the first key.
const std::string kHint = "  Press " + Quoted("F1") + " for Instructions  ";
constexpr int kLineTop = 120;     // the lines stop short of the dotted lines
constexpr int kLineBottom = 421;

int pointTotal = 0;  // n: the points of the full graph
// Tells which line the arrow keys move: true for the left one, false for the right one.
bool leftActive = true;

// Both mappings rely on the range, scale and panel that ShowGraph left behind, so these must stay
// unchanged until the selection ends.
int XOf(int index) { return PixelOf(GraphX(index)); }
int YOf(int index) { return PixelOf(GraphY(weights[index])); }

// Colour 2 is the plot frame's fill, so erasing leaves plain panel behind.
void EraseLine(int x) { vga::Line(x, kLineTop, x, kLineBottom, 2); }
// A line standing on the frame's edge covers its three-pixel border, which has to be put back in
// colour 3 rather than erased.
void RestoreBorder(int x) { vga::FillRectangle(x - 1, kLineTop, x + 1, kLineBottom, 3); }
void DrawLine(int x) { vga::Line(x, kLineTop, x, kLineBottom, 13); }

// The segment between two neighbouring points and the box of the first one.
void RecolourPoint(int index, int neighbour, int colour) {
  vga::Line(XOf(index), YOf(index), XOf(neighbour), YOf(neighbour), colour);
  vga::FillRectangle(XOf(index) - 1, YOf(index) - 1, XOf(index) + 1, YOf(index) + 1, colour);
}

// The box of a point taken back into the selection, white again.
void BrightenBox(int index) {
  vga::FillRectangle(XOf(index) - 1, YOf(index) - 1, XOf(index) + 1, YOf(index) + 1, 4);
}

void ShowCount() {
  // Both ends count, so 5 to 12 is 8 points. The spaces around the text wipe the outer characters
  // of a longer one: going from 100 to 99 points, the new text still covers the old.
  std::string text = "  points = " + std::to_string(selectRight - selectLeft + 1) + "  ";
  PutTextAt(41 - static_cast<int>(text.size()) / 2, 7, text, 4, 2);
}
// Column 21 follows the 13 characters of "begin date = " written at column 8, so only the date is
// replaced. The end date at column 67 works the same way.
void ShowBeginDate() { PutTextAt(21, 7, ShortDate(selectLeft), 4, 2); ShowCount(); }
void ShowEndDate() { PutTextAt(67, 7, ShortDate(selectRight), 4, 2); ShowCount(); }

void ShowInstructions() {
  // The panel overwrites the whole graph, so the screen is saved and put back instead of being
  // drawn again.
  ScreenImage image;
  SaveScreenImage(image);
  bios::ClearScreen();
  SetPanelColours();
  FillBackground();
  boxRow = 8;
  const char* lines[] = {
      "Instructions for Selecting Points to Display",
      " ",
      "   selected points are highlighted between the vertical purple lines ",
      " ",
      "   to move the vertical lines left and right -",
      "       use horizontal arrow keys",
      " ",
      "   to select left or right vertical purple line -",
      "       \"L\" key selects left line",
      "       \"R\" key selects right line",
      " ",
      "   to graph the selected points -",
      "       press \"Enter\"",
  };
  for (int i = 0; i < 13; ++i) messageLines[i + 1] = lines[i];
  ShowTextBox();
  PressAnyKeyPanel(25);
  RestoreScreenImage(image);
}

void MoveLeftLineRight() {
  // The lines never meet, so at least two points stay selected: with the right line at 5, the left
  // one stops at 4.
  if (!(selectLeft < selectRight - 1)) return;
  int i = ++selectLeft;
  if (i - 1 == 1) RestoreBorder(XOf(i - 1));
  else EraseLine(XOf(i - 1));
  // The old line is erased first, then the segment it crossed is recoloured as unselected, and the
  // new line is drawn last so that it stays on top.
  RecolourPoint(i - 1, i, 3);
  DrawLine(XOf(i));
  ShowBeginDate();
}

void MoveLeftLineLeft() {
  if (selectLeft > 1) {
    int i = --selectLeft;
    EraseLine(XOf(i + 1));
    RecolourPoint(i + 1, i, 4);
    // RecolourPoint boxes only its first point, so the point just reached needs its own box.
    BrightenBox(i);
    DrawLine(XOf(i));
    // On the frame's left edge the line is widened to three pixels to cover the border, as at the
    // start.
    if (XOf(i) == 45) vga::FillRectangle(44, kLineTop, 46, kLineBottom, 13);
  }
  ShowBeginDate();
}

void MoveRightLineLeft() {
  if (selectLeft + 1 < selectRight) {
    int i = --selectRight;
    // Leaving the last point uncovers the right border, just as leaving point 1 uncovers the left
    // one.
    if (i + 1 == pointTotal) RestoreBorder(XOf(i + 1));
    else EraseLine(XOf(i + 1));
    RecolourPoint(i + 1, i, 3);
    DrawLine(XOf(i));
  }
  ShowEndDate();
}

void MoveRightLineRight() {
  if (!(selectRight < pointTotal)) return;
  int i = ++selectRight;
  EraseLine(XOf(i - 1));
  RecolourPoint(i - 1, i, 4);
  BrightenBox(i);
  DrawLine(XOf(i));
  if (XOf(i) == 600) vga::FillRectangle(599, kLineTop, 601, kLineBottom, 13);
  ShowEndDate();
}

}  // namespace

void SelectRange() {
  LoadDatabase();
  // With embeddedGraph set, ShowGraph returns after drawing instead of waiting for its own keys;
  // skipStatistics keeps the trend and its texts off this graph.
  embeddedGraph = 1;
  skipStatistics = 1;
  graphTitle = "All of your Weights";
  ShowGraph();
  // Read only after ShowGraph, which may have dropped a trailing no-weight mark from the count.
  pointTotal = recordCount;

  PrintAt(30, 2, std::string(70, ' '));
  skipStatistics = 0;
  PutTextAt(26, 30, kHint, 4, 3);
  vga::FillRectangle(200, 460, 447, 463, 3);
  selectLeft = 1;
  selectRight = pointTotal;
  leftActive = true;
  bool hintPending = true;

  // With fewer than two points there is nothing to move, so the whole range is handed on without
  // waiting for a key.
  if (pointTotal >= 2) {
    PutTextAt(8, 7, "begin date = " + ShortDate(selectLeft), 4, 2);
    PutTextAt(56, 7, "end date = " + ShortDate(selectRight), 4, 2);
    std::string points = "points = " + std::to_string(pointTotal);
    PutTextAt(41 - static_cast<int>(points.size()) / 2, 7, points, 4, 2);
    vga::FillRectangle(44, kLineTop, 46, kLineBottom, 13);
    vga::FillRectangle(599, kLineTop, 601, kLineBottom, 13);

    std::string pressed;
    while (pressed != kEnter) {
      WaitKey(pressed);
      if (pressed == kF1) {
        ShowInstructions();
        // Clearing the key keeps F1 from counting as the first key, so the restored hint stays
        // until another one is pressed.
        pressed.clear();
      }
      if (hintPending && !pressed.empty()) {
        hintPending = false;
        SetTextColour(4);
        PrintAt(30, 26, kHint);
        vga::FillRectangle(200, 460, 447, 463, 0);
        SetTextColour(4);
      }
      if (pressed == "L" || pressed == "l") leftActive = true;
      if (pressed == "R" || pressed == "r") leftActive = false;
      bool right = pressed == "6" || pressed == kRight;
      bool left = pressed == "4" || pressed == kLeft;
      if (right) leftActive ? MoveLeftLineRight() : MoveRightLineRight();
      if (left) leftActive ? MoveLeftLineLeft() : MoveRightLineLeft();
    }
  }

  // The selection becomes the current range, ready for the next ShowGraph.
  graphStartIndex = selectLeft;
  recordCount = selectRight - selectLeft + 1;
  // ShowGraph compares this title, spaces included, to start the scale at the lowest selected
  // weight instead of the goal, so both texts must stay identical.
  graphTitle = "  Selected Weights  ";
  PrintAt(30, 26, std::string(32, ' '));
  embeddedGraph = 0;
}
