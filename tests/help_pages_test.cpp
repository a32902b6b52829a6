// The nine help pages: their titles, lengths and layout rules.
#include <gtest/gtest.h>

#include <string>

#include "screen/help.h"
#include "screen/panels.h"

namespace {

// Fills the shared `messageLines` through FillHelpPage and measures what it leaves there. Text
// starts at index 1, and the array is cleared before a page is filled, because lines of a longer
// page would otherwise remain and be counted. The first test checks the nine pages against a
// table, the second the bullets of page one and the numbers just outside the range.
struct PageCase {
  int page;
  int lines;
  std::string title;
};

TEST(HelpPages, TitlesLineCountsAndLayout) {
  const PageCase cases[] = {
      {1, 23, "Why SCALEPAD?"},
      {2, 21, "Installation Instructions & Suggestions:"},
      {3, 19, "Installation Instructions & Suggestions for multiple users:"},
      {4, 21, "To use Windows as a menu program for the batch files that were described on"},
      {5, 23, "Normal use of SCALEPAD:"},
      {6, 18, "Graph Viewing Options:"},
      {7, 21, "Printing your data:"},
      {8, 19, "Modifying Weights Entered into the Scalepad Database:"},
      {9, 20, "Keeping your databases current on more than one computer:"},
  };
  const char bullet = static_cast<char>(249);
  for (const PageCase& c : cases) {
    for (auto& line : messageLines) line.clear();
    FillHelpPage(c.page);
    // Counts up to the first empty string. A blank line within a page is a single space, so it
    // does not end the count.
    int n = 0;
    while (n + 1 < static_cast<int>(messageLines.size()) && !messageLines[n + 1].empty()) ++n;
    EXPECT_EQ(n, c.lines) << "page " << c.page;
    for (int i = n + 1; i < static_cast<int>(messageLines.size()); ++i)
      EXPECT_TRUE(messageLines[i].empty()) << "page " << c.page << " line " << i;
    EXPECT_EQ(messageLines[1], c.title) << "page " << c.page;
    EXPECT_EQ(messageLines[2], c.page == 4 ? "   the previous screen -" : " ") << "page " << c.page;
    for (int i = 1; i <= n; ++i) {
      const std::string& line = messageLines[i];
      EXPECT_LE(line.size(), 75u) << "page " << c.page << " line " << i << ": " << line;
      const size_t b = line.find(bullet);
      if (b != std::string::npos) {
        EXPECT_EQ(line.substr(0, 4), std::string("  ") + bullet + " ") << "page " << c.page << " line " << i;
      }
      if (line.find_first_not_of(' ') == std::string::npos) {
        EXPECT_EQ(line, " ");
      }
    }
  }
}

TEST(HelpPages, PageOneHasThreeBulletsAndUnknownPagesFillNothing) {
  for (auto& line : messageLines) line.clear();
  FillHelpPage(1);
  int bullets = 0;
  // Adds one per line that holds a bullet, however many it holds.
  for (const auto& line : messageLines) bullets += line.find(static_cast<char>(249)) != std::string::npos;
  EXPECT_EQ(bullets, 3);
  for (auto& line : messageLines) line.clear();
  FillHelpPage(0);
  FillHelpPage(10);
  for (const auto& line : messageLines) EXPECT_TRUE(line.empty());
}

}  // namespace
