// The plotting engine drawn in-process on the headless adapter: frame,
// dotted lines, caption, scale labels, points and the coordinate mapping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/program_state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/statistics.h"
#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {

class GraphEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::StartHeadless({.program = "TEST.EXE"});
    testing_support::ResetProgramState();
    InitGraphicsScreen();
    SetPanelPalette();
  }
  // Weights on consecutive day numbers from 2000, positions 1..n.
  static void Table(const std::vector<float>& w, const std::vector<float>& days = {}) {
    weights.assign(w.size() + 1, 0);
    dayNumbers.assign(w.size() + 1, 0);
    for (size_t i = 0; i < w.size(); ++i) {
      weights[i + 1] = w[i];
      dayNumbers[i + 1] = days.empty() ? 2000.0f + i : days[i];
    }
    graphStartIndex = 1;
    recordCount = static_cast<int>(w.size());
  }
  static void Panel(float left, float width) {
    plotLeft = left;
    plotWidth = width;
    daySpan = dayNumbers[graphStartIndex + recordCount - 1] - dayNumbers[graphStartIndex];
  }
};

std::string Text(int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) {
    int code = bios::ReadCharacter(row, c);
    s += code < 0 ? '?' : static_cast<char>(code);
  }
  return s;
}

TEST_F(GraphEngine, FrameBordersOutlineAndDottedLines) {
  frameLeft = 45, frameTop = 88, frameRight = 600, frameBottom = 440;
  DrawPlotFrame();
  // Borders three pixels wide in 3 with the outline in 9 on their middle.
  for (int y : {150, 300}) {
    EXPECT_EQ(vga::GetPixel(44, y), 3);
    EXPECT_EQ(vga::GetPixel(45, y), 9);
    EXPECT_EQ(vga::GetPixel(46, y), 3);
    EXPECT_EQ(vga::GetPixel(599, y), 3);
    EXPECT_EQ(vga::GetPixel(600, y), 9);
    EXPECT_EQ(vga::GetPixel(601, y), 3);
    EXPECT_EQ(vga::GetPixel(43, y), 0);
    EXPECT_EQ(vga::GetPixel(602, y), 0);
  }
  for (int x : {100, 400}) {
    EXPECT_EQ(vga::GetPixel(x, 87), 3);
    EXPECT_EQ(vga::GetPixel(x, 88), 9);
    EXPECT_EQ(vga::GetPixel(x, 89), 3);
    EXPECT_EQ(vga::GetPixel(x, 439), 3);
    EXPECT_EQ(vga::GetPixel(x, 440), 9);
    EXPECT_EQ(vga::GetPixel(x, 441), 3);
    EXPECT_EQ(vga::GetPixel(x, 200), 2);
  }
  // One pixel in four, the first two pixels after the frame's left edge.
  for (int y : {119, 422}) {
    int lit = 0;
    for (int x = 47; x <= 598; ++x) {
      int expected = (x - 45) % 4 == 2 ? 7 : 2;
      ASSERT_EQ(vga::GetPixel(x, y), expected) << "x " << x << " y " << y;
      lit += expected == 7;
    }
    EXPECT_EQ(lit, 138);
    EXPECT_EQ(vga::GetPixel(300, y - 1), 2);
    EXPECT_EQ(vga::GetPixel(300, y + 1), 2);
  }
}

// All lit pixels of the caption area.
std::vector<std::pair<int, int>> CaptionPixels() {
  std::vector<std::pair<int, int>> lit;
  for (int y = 180; y <= 340; ++y)
    for (int x = 0; x <= 40; ++x)
      if (vga::GetPixel(x, y) != 0) lit.push_back({x, y});
  return lit;
}

TEST_F(GraphEngine, CaptionInBothModesAndSwitchingLeavesNoTrace) {
  Table({160, 150});
  scaleBottom = 140;
  showActual = 0;
  DrawAxisCaption();
  auto lost = CaptionPixels();
  // "weight" from base 330 (row 0 is 07E0: x 18..23), "lost" from base 274
  // (row 3 is 0FFC: x 15..24 at y 271), "(lbs)" from base 234 (row 2 is 03F0).
  for (int x = 13; x <= 28; ++x) {
    EXPECT_EQ(vga::GetPixel(x, 330), x >= 18 && x <= 23 ? 7 : 0) << x;
    EXPECT_EQ(vga::GetPixel(x, 271), x >= 15 && x <= 24 ? 7 : 0) << x;
    EXPECT_EQ(vga::GetPixel(x, 232), x >= 17 && x <= 22 ? 7 : 0) << x;
  }
  for (auto [x, y] : lost) {
    EXPECT_GE(x, 13);
    EXPECT_LE(x, 28);
    EXPECT_GE(y, 197);
    EXPECT_LE(y, 330);
  }

  vga::ClearGraphics(0);
  showActual = 1;
  DrawAxisCaption();
  auto actual = CaptionPixels();
  for (int x = 13; x <= 28; ++x) {
    EXPECT_EQ(vga::GetPixel(x, 311), x >= 18 && x <= 23 ? 7 : 0) << x;
    EXPECT_EQ(vga::GetPixel(x, 253), x >= 17 && x <= 22 ? 7 : 0) << x;
    EXPECT_EQ(vga::GetPixel(x, 330), 0) << x;
  }
  EXPECT_LT(actual.size(), lost.size());  // two words instead of three

  // Back and forth on one screen: each form exactly as drawn fresh.
  showActual = 0;
  DrawAxisCaption();
  EXPECT_EQ(CaptionPixels(), lost);
  showActual = 1;
  DrawAxisCaption();
  EXPECT_EQ(CaptionPixels(), actual);
}

struct ScaleCase {
  const char* name;
  std::vector<float> weights;
  float goal;
  int actual;
  int sample;
  float top, bottom;
  std::string topLabel, bottomLabel;  // row 8 from column 3, row 27 from column 2
};

TEST_F(GraphEngine, ScaleAndLabels) {
  const ScaleCase cases[] = {
      {"all equal, goal equal: one pound of scale", {150, 150, 150}, 150, 1, 0, 150, 149, "150", " 149"},
      {"goal below every weight", {170, 160, 165}, 150, 1, 0, 170, 150, "170", " 150"},
      {"goal above the lowest weight", {170, 160, 165}, 165, 1, 0, 170, 160, "170", " 160"},
      {"goal passed, weight-lost labels", {170, 160, 165}, 165, 0, 0, 170, 160, "  0", " -10"},
      {"lost 7 pounds", {157, 150}, 150, 0, 0, 157, 150, "  0", "  -7"},
      {"lost 12.5 pounds", {162.5, 155}, 150, 0, 0, 162.5, 150, "  0", "-12.5"},
      {"half a pound rounds up", {150.5, 140}, 130, 1, 0, 150.5, 130, "151", " 130"},
      {"no-weight mark is not the lowest", {170, 160, 0}, 100, 1, 0, 170, 100, "170", " 100"},
      {"sample scale bottom", {200, 193}, 150, 1, 1, 200, 190, "200", " 190"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vga::ClearGraphics(0);
    Table(c.weights);
    scaleBottom = c.goal;
    showActual = c.actual;
    sampleMode = c.sample;
    ScaleAndLabel();
    EXPECT_EQ(scaleTop, c.top);
    EXPECT_EQ(scaleBottom, c.bottom);
    EXPECT_EQ(Text(8, 3, 3), c.topLabel);
    EXPECT_EQ(Text(27, 2, static_cast<int>(c.bottomLabel.size())), c.bottomLabel);
    // A second pass on the same range changes nothing.
    ScaleAndLabel();
    EXPECT_EQ(scaleBottom, c.bottom);
    EXPECT_EQ(GraphY(c.top), 119);
    EXPECT_EQ(GraphY(c.bottom), 422);
  }
  sampleMode = 0;
}

TEST_F(GraphEngine, PointsBoxesAndEnds) {
  // Three equal weights on days 0, 3 and 9 of a 265-pixel panel, then a
  // trailing no-weight mark at day 12 inside the range.
  Table({150, 150, 150, 0}, {2000, 2003, 2009, 2012});
  scaleBottom = 140;
  ScaleAndLabel();
  recordCount = 3;
  Panel(45, 265);
  recordCount = 4;
  PlotWeights();
  int y = static_cast<int>(GraphY(150) + 0.5f);
  ASSERT_EQ(y, 119);
  EXPECT_FLOAT_EQ(GraphX(1), 45);
  EXPECT_FLOAT_EQ(GraphX(3), 310);
  EXPECT_FLOAT_EQ(GraphX(2), 45 + 265.0f * 3 / 9);
  for (int x : {45, 133, 310}) {  // 133.33 rounds to 133
    for (int dx = -1; dx <= 1; ++dx) {
      EXPECT_EQ(vga::GetPixel(x + dx, y - 1), 15) << x;
      EXPECT_EQ(vga::GetPixel(x + dx, y + 1), 15) << x;
    }
    EXPECT_NE(vga::GetPixel(x, y), 0);
    EXPECT_EQ(vga::GetPixel(x, y - 2), 0);
    EXPECT_EQ(vga::GetPixel(x, y + 2), 0);
  }
  // The line joins the points in 7; nothing leads on to the mark.
  EXPECT_EQ(vga::GetPixel(90, y), 7);
  EXPECT_EQ(vga::GetPixel(200, y), 7);
  for (int x = 312; x < 640; ++x)
    for (int row = 100; row < 480; ++row) ASSERT_EQ(vga::GetPixel(x, row), 0) << x << "," << row;
}

TEST_F(GraphEngine, OneDayOrDamagedDatesStayInsideThePanel) {
  // All day numbers equal (one day, or blank dates): no span to divide by.
  Table({180, 170, 175}, {-725620, -725620, -725620});
  scaleBottom = 150;
  ScaleAndLabel();
  Panel(45, 555);
  ASSERT_EQ(daySpan, 0);
  PlotWeights();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(GraphX(i), 45);
  EXPECT_EQ(vga::GetPixel(45, static_cast<int>(GraphY(170) + 0.5f) + 1), 15);
  statColumn = 29;
  DrawTrendAndStatistics(29);
  EXPECT_EQ(trendFitted, 0);
  EXPECT_EQ(Text(6, 1, 80), std::string(80, ' '));
  for (int x = 47; x < 640; ++x)
    for (int row = 0; row < 480; ++row) ASSERT_NE(vga::GetPixel(x, row), 9);
}

}  // namespace
