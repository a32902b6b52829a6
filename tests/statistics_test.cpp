// The fitted slope, the weight-change texts and the trend line's clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/print_using.h"
#include "graphs/statistics.h"
#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {

// Checks how the trend is fitted, worded and drawn by setting shared globals and reading the
// screen back. FitTrend turns weights and dayNumbers into slope, intercept and trendFitted,
// ShowWeightChange writes the weekly change on row 6 and a goal or gain message on row 7, and
// DrawTrendLine plots the line between the scale limits. Records start at index 1, so the arrays
// carry a filler at index 0. The fixture prepares the graphics screen before each test, while the
// PrintUsing number formats are tested without it.
class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::StartHeadless({.program = "TEST.EXE"});
    InitGraphicsScreen();
    SetPanelPalette();
    SetTextColour(15);
  }
};

std::string Row(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    // A cell that matches no character gives a negative code and becomes "?", which keeps the
    // string at 80 places so that positions still equal columns.
    int code = bios::ReadCharacter(row, c);
    s += code < 0 ? '?' : static_cast<char>(code);
  }
  return s;
}

// The row's text from a column, trailing blanks removed; "" for a blank row.
std::string From(int row, int column) {
  std::string s = Row(row);
  size_t end = s.find_last_not_of(' ');
  // Columns count from 1 and end counts from 0. Text of 25 characters from column 29 ends at index
  // 52, and 52 + 2 - 29 gives 25 again. The test before it keeps substr from running on a row
  // whose text stops left of the column.
  return end == std::string::npos || end + 1 < static_cast<size_t>(column) ? "" : s.substr(column - 1, end + 2 - column);
}

TEST(PrintUsing, Fields) {
  // The arguments are the value, the places before the point and the places after it. The sign
  // uses one of the places before the point, so with a single place the leading zero gives way to
  // it.
  EXPECT_EQ(PrintUsing(-0.45, 1, 2), "-.45");
  EXPECT_EQ(PrintUsing(0.45, 1, 2), "0.45");
  EXPECT_EQ(PrintUsing(-1.75, 2, 2), "-1.75");
  EXPECT_EQ(PrintUsing(-0.04, 2, 2), "-0.04");
  EXPECT_EQ(PrintUsing(-0.04, 1, 2), "-.04");
  EXPECT_EQ(PrintUsing(-0.04, 3, 2), " -0.04");
  EXPECT_EQ(PrintUsing(5, 2, 2), " 5.00");
  EXPECT_EQ(PrintUsing(-123.45, 4, 2), "-123.45");
  EXPECT_EQ(PrintUsing(150.5, 3, 0), "151");
  EXPECT_EQ(PrintUsing(149.49, 3, 0), "149");
  EXPECT_EQ(PrintUsing(95, 3, 0), " 95");
  // A number too wide for its field is printed in full behind a percent sign, not cut off.
  EXPECT_EQ(PrintUsing(1234, 3, 0), "%1234");
}

// One row sets the fit's result directly, without FitTrend, and gives the texts and columns
// expected from it.
struct ChangeCase {
  const char* name;
  float slope;
  float lastWeight;   // the range's last (and lowest) weight
  float scaleBottom;  // the goal
  float weekly;
  std::string row6;   // from the starting column
  int row6Column;
  std::string row7;   // "" for none
  int row7Column;
};

TEST_F(Statistics, WeightChangeTable) {
  const int c = 29;
  // The weekly change is seven times the slope, cut to hundredths towards minus infinity: 0.0625 *
  // 7 = 0.4375 gives 0.43 and -0.005 * 7 = -0.035 gives -0.04. The days are the distance to the
  // goal divided by the daily loss, 10 / 0.25 = 40, and less than one day still reads as 1. A
  // slope no steeper than -0.009, a goal above the last weight or a five-digit count gives no
  // estimate.
  const ChangeCase cases[] = {
      {"-0.25 a day, goal 10 below", -0.25f, 180, 170, -1.75f, " wt change = -1.75 lbs/wk", c,
       "40 more days to weight goal!", 28},
      {"-0.005 a day", -0.005f, 180, 170, -0.04f, " wt change = -.04 lbs/wk", c, "", 0},
      {"exactly -0.009: no estimate", -0.009f, 180, 170, -0.07f, " wt change = -.07 lbs/wk", c, "", 0},
      {"0.0625 a day: gaining", 0.0625f, 180, 170, 0.43f, " wt change = 0.43 lbs/wk", c,
       "You are GAINING WEIGHT!", 30},
      {"0.4 days", -0.25f, 170.1f, 170, -1.75f, " wt change = -1.75 lbs/wk", c, "1 more day to weight goal!",
       29},
      {"12345 days", -0.01f, 293.45f, 170, -0.07f, " wt change = -.07 lbs/wk", c, "", 0},
      {"exactly -1.00", -0.14285f, 180, 190, -1.00f, " wt change = -1.00 lbs/wk", c, "", 0},
      {"-0.99", -0.1414f, 180, 190, -0.99f, " wt change = -.99 lbs/wk", c, "", 0},
      {"a loss of 0.2857 a day", -0.2857f, 180, 190, -2.00f, " wt change = -2.00 lbs/wk", c, "", 0},
      {"-14 a week", -2.0f, 180, 190, -14.0f, " wt change = -14.00 lbs/wk", c - 1, "", 0},
      {"-150 a week", -150.0f / 7, 180, 190, -150.0f, " wt change = -150.00 lbs/wk", c - 1, "", 0},
      {"9.99 a week", 1.42715f, 180, 170, 9.99f, " wt change = 9.99 lbs/wk", c, "You are GAINING WEIGHT!", 30},
      {"210 a week", 30.0f, 180, 170, 210.0f, " wt change = 210.00 lbs/wk", c - 1, "You are GAINING WEIGHT!",
       30},
      {"a thousand a week: no change text", 150.0f, 180, 170, 1050.0f, "", 0, "You are GAINING WEIGHT!", 30},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Without clearing, a text from the case before would remain on a row that is expected to be
    // blank.
    vga::ClearGraphics(0);
    SetTextColour(15);
    weights = {0, 190, k.lastWeight};
    dayNumbers = {0, 3000, 3001};
    graphStartIndex = 1;
    recordCount = 2;
    statColumn = c;
    slope = k.slope;
    lowestWeight = k.lastWeight;
    scaleBottom = k.scaleBottom;
    ShowWeightChange();
    EXPECT_NEAR(weeklyChange, k.weekly, 1e-5);
    if (k.row6.empty()) {
      EXPECT_EQ(From(6, 1), "");
    } else {
      EXPECT_EQ(From(6, k.row6Column), k.row6);
      // Comparing from the starting column alone would miss stray characters to its left.
      EXPECT_EQ(Row(6).substr(0, k.row6Column - 1), std::string(k.row6Column - 1, ' '));
    }
    if (k.row7.empty()) {
      EXPECT_EQ(From(7, 1), "");
    } else {
      EXPECT_EQ(From(7, k.row7Column), k.row7);
      EXPECT_EQ(Row(7).substr(0, k.row7Column - 1), std::string(k.row7Column - 1, ' '));
      // This is the top left pixel of the message's first cell. The screen was cleared to 0, so
      // colour 2 shows that the band was drawn.
      EXPECT_EQ(vga::GetPixel(8 * (k.row7Column - 1), 16 * 6), 2);  // on its black band
    }
    // The colour was 15 before the call, so drawing code that follows ShowWeightChange has to set
    // its own.
    EXPECT_EQ(bios::ForegroundColour(), 7);
  }
}

// Fitted from whole pounds: a weekly change on a hundredth and a whole number
// of days read as such, never a hundredth or a day below; off a boundary
// the change is still cut down (towards minus infinity).
TEST_F(Statistics, FittedChangeOnABoundaryReadsExactly) {
  struct Fit {
    const char* name;
    std::vector<float> weights, days;
    float goal;
    const char* row6;  // from column 29
    const char* row7;  // "" for none
  };
  const std::vector<float> weekly = {5000, 5007, 5014};
  // The distance to the goal is taken from the last weight, not the lowest: in the uneven case
  // (159 - 150) * 7 = 63, where the lowest, 157, would give 49. Part days are dropped, so 14
  // pounds at 8 a week, 12.25 days, reads 12.
  const Fit fits[] = {
      {"-2.00", {200, 198, 196}, weekly, 150, " wt change = -2.00 lbs/wk", "161 more days to weight goal!"},
      {"-2.00, 98 days", {200, 198, 196}, weekly, 168, " wt change = -2.00 lbs/wk", "98 more days to weight goal!"},
      {"-8.00", {180, 172, 164}, weekly, 150, " wt change = -8.00 lbs/wk", "12 more days to weight goal!"},
      {"+1.00", {150, 151, 152}, weekly, 140, " wt change = 1.00 lbs/wk", "You are GAINING WEIGHT!"},
      {"-0.50", {200, 200, 199}, weekly, 150, " wt change = -.50 lbs/wk", "686 more days to weight goal!"},
      {"-1.00, uneven days", {160, 157, 159}, {5000, 5001, 5003}, 150, " wt change = -1.00 lbs/wk",
       "63 more days to weight goal!"},
      {"-1.8194 cut down", {181, 180, 178, 178}, {5000, 5002, 5003, 5010}, 170, " wt change = -1.82 lbs/wk",
       "30 more days to weight goal!"},
      {"2.3333 cut down", {170, 171, 173}, {5000, 5003, 5009}, 150, " wt change = 2.33 lbs/wk",
       "You are GAINING WEIGHT!"},
  };
  for (const Fit& f : fits) {
    SCOPED_TRACE(f.name);
    vga::ClearGraphics(0);
    // The filler goes in first so that the appended values begin at index 1, where graphStartIndex
    // points.
    weights = {0};
    dayNumbers = {0};
    weights.insert(weights.end(), f.weights.begin(), f.weights.end());
    dayNumbers.insert(dayNumbers.end(), f.days.begin(), f.days.end());
    graphStartIndex = 1;
    recordCount = static_cast<int>(f.weights.size());
    lowestWeight = *std::min_element(f.weights.begin(), f.weights.end());
    scaleBottom = f.goal;
    statColumn = 29;
    FitTrend();
    // ShowWeightChange uses the slope that FitTrend leaves behind, so a failed fit must stop the
    // test before stale values are shown.
    ASSERT_EQ(trendFitted, 1);
    ShowWeightChange();
    EXPECT_EQ(From(6, 29), f.row6);
    // The whole row is searched because the message's starting column shifts with its length.
    EXPECT_NE(Row(7).find(f.row7), std::string::npos) << Row(7);
  }
}

TEST_F(Statistics, SlopeAgreesWithLeastSquaresInLongDouble) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    // This gives 3 to 2000 weights, three being the fewest used here for a fit.
    int n = 3 + static_cast<int>(random() % 1998);
    bool mark = round % 4 == 0;  // a trailing no-weight mark is left out
    // Index 0 is the filler, 1 to n are weights, and n + 1 stays 0 as the no-weight mark, which
    // counts as a record when mark is set.
    weights.assign(n + 2, 0);
    dayNumbers.assign(n + 2, 0);
    float day = 2000 + static_cast<float>(random() % 9000);
    for (int i = 1; i <= n; ++i) {
      // The step of 1 to 5 days keeps the days rising, so their spread, the divisor below, cannot
      // be zero.
      day += 1 + static_cast<float>(random() % 5);
      dayNumbers[i] = day;
      weights[i] = 90 + static_cast<float>(random() % 411);
    }
    dayNumbers[n + 1] = day + 1;
    graphStartIndex = 1;
    recordCount = mark ? n + 1 : n;
    long double sw = 0, sd = 0, swd = 0, sdd = 0;
    for (int i = 1; i <= n; ++i) {
      sw += weights[i];
      sd += dayNumbers[i];
    }
    // Sums are taken around the means because day numbers in the thousands would otherwise produce
    // large squares that nearly cancel.
    long double mw = sw / n, md = sd / n;
    for (int i = 1; i <= n; ++i) {
      sdd += (dayNumbers[i] - md) * (dayNumbers[i] - md);
      swd += (weights[i] - mw) * (dayNumbers[i] - md);
    }
    long double expected = swd / sdd;
    FitTrend();
    ASSERT_EQ(trendFitted, 1);
    // The tolerance grows with the slope, and the small fixed part keeps it usable when the slope
    // is close to zero.
    EXPECT_NEAR(slope, static_cast<double>(expected), 1e-6 * std::fabs(static_cast<double>(expected)) + 1e-9)
        << "n " << n;
    EXPECT_NEAR(intercept, static_cast<double>(mw - md * expected), 1e-3);
    EXPECT_EQ(recordCount, mark ? n + 1 : n);  // the count is given back
  }
}

TEST_F(Statistics, FewPointsOrOneDayFitNothing) {
  weights = {0, 180, 170, 0};
  dayNumbers = {0, 3000, 3005, 3006};
  graphStartIndex = 1;
  recordCount = 3;  // two weights and the mark
  // A recognisable value is planted to show that a refused fit leaves the old slope alone. Callers
  // therefore have to look at trendFitted.
  slope = 1.5f;
  FitTrend();
  EXPECT_EQ(trendFitted, 0);
  EXPECT_EQ(slope, 1.5f);
  // Three weights are enough in number, but on a single day the spread of the days is zero and no
  // slope exists.
  weights = {0, 180, 170, 175};
  dayNumbers = {0, 3000, 3000, 3000};
  FitTrend();
  EXPECT_EQ(trendFitted, 0);
  EXPECT_EQ(slope, 1.5f);
}

TEST_F(Statistics, SteepTrendLineIsClippedToTheDottedLines) {
  // A line from 180 to 140 pounds over four days across a band scaled
  // between 170 and 175: both ends lie outside it.
  weights = {0, 175, 172, 171, 170, 174};
  dayNumbers = {0, 3000, 3001, 3002, 3003, 3004};
  graphStartIndex = 1;
  recordCount = 5;
  slope = -10;
  // The intercept belongs to day 0, so 30180 - 10 * 3000 gives 180 on the first day and 30180 - 10
  // * 3004 gives 140 on the last.
  intercept = 180 + 10 * 3000.0f;
  scaleTop = 175;
  scaleBottom = 170;
  // Four days over 555 pixels make 138.75 pixels a day, starting at x = 45. The scale's top, 175,
  // lies at y = 119 and its bottom, 170, at y = 422.
  plotLeft = 45;
  plotWidth = 555;
  daySpan = 4;
  DrawTrendLine();
  int top = 0, bottom = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (vga::GetPixel(x, y) != 9) continue;
      ASSERT_GE(y, 119);
      ASSERT_LE(y, 422);
      ASSERT_GE(x, 45);
      ASSERT_LE(x, 600);
      // Counting pixels on both border rows shows that the line is cut at the limits and does not
      // stop short of them.
      top += y == 119;
      bottom += y == 422;
    }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  // 175 is crossed after half a day (x 114.4), 170 after one (x 183.75).
  EXPECT_EQ(vga::GetPixel(114, 119), 9);
  EXPECT_EQ(vga::GetPixel(184, 422), 9);
  // The neighbours just outside the crossings stay blank, so the clipped ends are not drawn along
  // the dotted lines.
  EXPECT_EQ(vga::GetPixel(113, 119), 0);
  EXPECT_EQ(vga::GetPixel(185, 422), 0);
}

}  // namespace
