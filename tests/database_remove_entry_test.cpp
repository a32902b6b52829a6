// Removing the last entry from the menu, end to end: the no-weight mark,
// the blinking question under the graph, and the only weight.
#include <gtest/gtest.h>

#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

// Weights, item 3 of the pull-down ("Remove the last weight ...").
const char* const kChooseRemove = "type w\nwait 1\nkey Down\nkey Down\nkey Enter\nwait 1\n";

// Gives 06-01-1995 with 150, 06-02-1995 with 149 and so on. Days(4) is therefore Days(5) without
// its last entry, which lets the tests use it as the expected remainder. The date has room for one
// digit after "06-0", so count must not exceed 9.
std::vector<std::pair<std::string, int>> Days(int count) {
  std::vector<std::pair<std::string, int>> days;
  for (int i = 0; i < count; ++i) days.push_back({"06-0" + std::to_string(i + 1) + "-1995", 150 - i});
  return days;
}

// Run hides the inherited function of that name, which is why the call inside it is qualified.
class RemoveEntry : public InstalledUserTest {
 protected:
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
  // Every run opens the menu.
  RunResult Run(const std::string& script) { return InstalledUserTest::Run({"m"}, script); }
};

// The question stands under the graph, Y leads to the removal message, one key to the graph of the
// remaining weights and another to the menu. Each snapshot catches one of these stages, so an
// extra or missing screen shifts the later ones and fails the test.
TEST_F(RemoveEntry, AfterTheGraphAndYesTheLastWeightGoesAndTheRestIsPlotted) {
  WriteFile(Dta(), DatabaseBytes(140, "Ann", Days(5)));
  RunResult r = Run(std::string(kChooseRemove) +
                    "snapshot asked\ntype q\nwait 1\nsnapshot still\ntype y\n"
                    "snapshot removed\nkey Enter\nsnapshot rest\nkey Enter\n"
                    "snapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("asked", "All of your Weight Data")) << Screen("asked");
  EXPECT_TRUE(Shows("asked", "Are you sure that you want to remove the last entry?"));
  // A key other than Y or N changes nothing; the question blinks on.
  EXPECT_TRUE(Shows("still", "Are you sure that you want to remove the last entry?  {Y/N)"))
      << Screen("still");
  EXPECT_TRUE(Shows("removed", "Last Weight Removed"));
  EXPECT_TRUE(Shows("removed", "press any key to see remaining data plotted"));
  EXPECT_TRUE(Shows("rest", "All of your Weight Data - Last Entry Just Removed"));
  EXPECT_TRUE(Shows("menu", kMenuFooter));
  // The removed entry's 15 bytes stay in the file as blanks, so it keeps its length of 120 bytes
  // while record 1 moves back by one.
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(140, "Ann", Days(4)) + std::string(15, ' '));
}

// One weight is left, too few to plot, so the message offers to continue instead of promising a
// graph, and a single key must reach the menu. The Enter at the start of the script dismisses the
// few-weights notice, which the runs with five weights do not get.
TEST_F(RemoveEntry, WithTwoWeightsNoGraphFollowsTheRemoval) {
  WriteFile(Dta(), DatabaseBytes(140, "Ann", Days(2)));
  RunResult r = Run(std::string("key Enter\nwait 1\n") + kChooseRemove +
                    "type y\nsnapshot removed\nkey Enter\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("removed", "Last Weight Removed")) << Screen("removed");
  EXPECT_TRUE(Shows("removed", "press any key to continue"));
  EXPECT_TRUE(Shows("menu", kMenuFooter)) << Screen("menu");
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(140, "Ann", Days(1)) + std::string(15, ' '));
}

// The whole file is compared, record 1 included, so even a rewrite that only changed the padding
// would show.
TEST_F(RemoveEntry, NoKeepsEveryWeight) {
  const std::string bytes = DatabaseBytes(140, "Ann", Days(5));
  WriteFile(Dta(), bytes);
  RunResult r = Run(std::string(kChooseRemove) + "snapshot asked\ntype n\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("asked", "Are you sure that you want to remove the last entry?"));
  EXPECT_TRUE(Shows("menu", kMenuFooter)) << Screen("menu");
  EXPECT_EQ(ReadFile(Dta()), bytes);
}

// A last entry with weight 0 is a mark, not a weight, and has its own question. Both answers
// return to the menu without the usual confirmation. The file is written anew for each answer, so
// the second round does not depend on the first.
TEST_F(RemoveEntry, TheNoWeightMarkIsOfferedInsteadOfTheGraph) {
  auto days = Days(5);
  days.push_back({"06-16-1995", 0});  // today's mark
  for (const char* answer : {"n", "y"}) {
    const std::string bytes = DatabaseBytes(140, "Ann", days);
    WriteFile(Dta(), bytes);
    RunResult r = Run(std::string(kChooseRemove) + "snapshot mark\ntype " + answer +
                      "\nwait 1\nsnapshot menu\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << answer << r.standardError;
    EXPECT_TRUE(Shows("mark", "You did not enter a weight the last time you ran SCALEPAD"))
        << Screen("mark");
    EXPECT_TRUE(Shows("mark", "Do you want that mark removed from the database?"));
    // The usual question must not appear along with the one about the mark.
    EXPECT_FALSE(Shows("mark", "Are you sure"));
    EXPECT_TRUE(Shows("menu", kMenuFooter)) << answer;
    // The conversion makes this a comparison of text; two char pointers would be compared by
    // address.
    if (std::string(answer) == "n")
      EXPECT_EQ(ReadFile(Dta()), bytes);
    else
      EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(140, "Ann", Days(5)) + std::string(15, ' '));
  }
}

// With nothing left to plot or choose between, the entry goes at once and the script sends no Y.
TEST_F(RemoveEntry, TheOnlyWeightGoesWithoutAQuestionAndRecordOneBecomes3) {
  WriteFile(Dta(), DatabaseBytes(140, "Ann", Days(1)));
  // The menu first notes that there are few weights.
  RunResult r = Run(std::string("key Enter\nwait 1\n") + kChooseRemove +
                    "snapshot gone\nkey Enter\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("gone", "Last Weight Removed!")) << Screen("gone");
  EXPECT_TRUE(Shows("gone", "(there are no more weights in your database)"));
  std::string bytes = ReadFile(Dta());
  // The later substr calls need at least 45 bytes and would throw on a shorter file, so a wrong
  // size stops the test here.
  ASSERT_EQ(bytes.size(), 60u);
  // Record 1 is written here without the leading blank, so the file is checked in pieces: record
  // 1, then goal and name unchanged in bytes 15 to 44, then the blanked entry.
  EXPECT_EQ(bytes.substr(0, 15), "3              ");
  EXPECT_EQ(bytes.substr(15, 30), DatabaseBytes(140, "Ann", {}).substr(15, 30));
  EXPECT_EQ(bytes.substr(45), std::string(15, ' '));
}

}  // namespace
