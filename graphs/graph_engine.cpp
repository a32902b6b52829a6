// The weight graph engine: screen set-up, plot frame, scale and labels, the
// axis caption and the plotted weights.
#include "graphs/graph_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/database.h"
#include "database/number_text.h"
#include "graphs/caption_glyphs.h"
#include "graphs/print_using.h"
#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {

// Row r lands at base - r, so the word grows upwards. Unlit bits leave the screen untouched, so
// the area must be cleared beforehand.
template <std::size_t N>
void DrawGlyph(const std::array<std::uint16_t, N>& glyph, int base) {
  for (std::size_t r = 0; r < N; ++r)
    for (int b = 0; b < 16; ++b)
      if (glyph[r] & (1u << b)) vga::PutPixel(13 + b, base - static_cast<int>(r), 7);
}

}  // namespace

int PixelOf(float coordinate) {
  // NaN must be caught before the clamp, which would pass it on to lround.
  if (std::isnan(coordinate)) return -100000;
  float clamped = std::clamp(coordinate, -100000.0f, 100000.0f);
  return static_cast<int>(std::lround(clamped));
}

// An empty range ends one before graphStartIndex, so loops up to RangeEnd run zero times.
int RangeEnd() { return graphStartIndex + recordCount - 1; }

void ClampRangeToTable() {
  // The last index that both tables hold. The start is mended before the count because RangeEnd
  // uses both: with capacity 99, start 95 and count 10, the count becomes 5.
  int capacity = static_cast<int>(std::min(weights.size(), dayNumbers.size())) - 1;
  if (graphStartIndex < 0) graphStartIndex = 0;
  if (recordCount < 0) recordCount = 0;
  if (RangeEnd() > capacity) recordCount = std::max(0, capacity - graphStartIndex + 1);
}

float LowestWeightOfRange() {
  float lowest = 999;
  for (int i = graphStartIndex; i <= RangeEnd(); ++i)
    if (weights[i] < lowest && weights[i] != 0) lowest = weights[i];
  return lowest;
}

float GraphX(int index) {
  // A span of no days (one day, or damaged dates) puts every point at the
  // panel's left edge instead of dividing by zero.
  float pixelsPerDay = daySpan != 0 ? plotWidth / daySpan : 0.0f;
  // With plotLeft 45, plotWidth 555 and daySpan 10, a point 4 days after the first lands at 45 +
  // 222 = 267. daySpan must belong to the range that graphStartIndex begins.
  return (dayNumbers[index] - dayNumbers[graphStartIndex]) * pixelsPerDay + plotLeft;
}

float GraphY(float weight) {
  float height = scaleTop - scaleBottom;
  if (height == 0) return kBandBottom;
  // On a scale from 150 to 200, a weight of 175 gives 422 - 303 * 25 / 50 = 270.5, which PixelOf
  // rounds to 271.
  return kBandBottom - kBandHeight * (weight - scaleBottom) / height;
}

void SetUpGraphScreen() {
  ClampRangeToTable();
  DisplayOff();
  InitGraphicsScreen();
  SetPanelPalette();
  SetTextColour(0);
  // This also fixes the scale through ScaleAndLabel, so scaleBottom must already hold its starting
  // value, such as the goal weight.
  DrawAxisCaption();
  messageLines[1] = Trim(userName) + "'s Weights";
  SetPanelColours();
  textColour = 8;
  boxRow = 2;
  frameWidth = 3;
  frameColour = 3;
  ShowTextBox();
}

void DrawPlotFrame() {
  int left = PixelOf(frameLeft), top = PixelOf(frameTop);
  int right = PixelOf(frameRight), bottom = PixelOf(frameBottom);
  vga::FillRectangle(left, top, right, bottom, 2);
  vga::FillRectangle(left - 1, top, left + 1, bottom, 3);
  vga::FillRectangle(left, top - 1, right, top + 1, 3);
  vga::FillRectangle(right - 1, top, right + 1, bottom, 3);
  vga::FillRectangle(left, bottom - 1, right, bottom + 1, 3);
  vga::Rectangle(left, top, right, bottom, 9);
  vga::Line(left, kBandTop, right, kBandTop, 7, 0x2222);
  vga::Line(left, kBandBottom, right, kBandBottom, 7, 0x2222);
}

void ScaleAndLabel() {
  ClampRangeToTable();
  scaleTop = 0;
  for (int i = graphStartIndex; i <= RangeEnd(); ++i)
    if (weights[i] > scaleTop) scaleTop = weights[i];
  lowestWeight = LowestWeightOfRange();
  // The bottom is only lowered here, so a goal below every weight stays on the scale.
  if (scaleBottom > lowestWeight) scaleBottom = lowestWeight;
  // Equal weights with the bottom at the same value would leave a scale of no height; one unit
  // below gives GraphY something to divide by.
  if (lowestWeight == scaleTop && scaleBottom == lowestWeight) scaleBottom = scaleBottom - 1;
  if (sampleMode == 1) scaleBottom = 190;

  SetTextColour(7);
  if (showActual == 1) {
    PrintAt(8, 3, PrintUsing(scaleTop, 3, 0));
    PrintAt(27, 2, " " + PrintUsing(scaleBottom, 3, 0));
  } else {
    PrintAt(8, 3, "  0");
    std::string lost = "-" + PlainNumberText(scaleTop - scaleBottom);
    // Padding to four characters from column 2 ends the number in column 5, under the "  0"
    // printed from column 3.
    if (lost.size() < 4) lost.insert(0, 4 - lost.size(), ' ');
    PrintAt(27, 2, lost);
  }
}

void DrawAxisCaption() {
  // The two views place the words differently, so the old caption is cleared before a switch
  // redraws it.
  vga::FillRectangle(13, 195, 27, 330, 0);
  DrawGlyph(weightGlyph, showActual == 1 ? 311 : 330);
  if (showActual == 0) DrawGlyph(lostGlyph, 274);
  DrawGlyph(lbsGlyph, showActual == 1 ? 255 : 234);
  ScaleAndLabel();
}

void PlotWeights() {
  ClampRangeToTable();
  // A no-weight mark is skipped; the line then joins the points around it.
  bool havePrevious = false;
  int previousX = 0, previousY = 0;
  for (int i = graphStartIndex; i <= RangeEnd(); ++i) {
    if (weights[i] == 0) continue;
    int x = PixelOf(GraphX(i));
    int y = PixelOf(GraphY(weights[i]));
    vga::FillRectangle(x - 1, y - 1, x + 1, y + 1, 15);
    if (havePrevious) vga::Line(x, y, previousX, previousY, 7);
    previousX = x;
    previousY = y;
    havePrevious = true;
  }
}
