// The name and the goal weight end to end: the first run followed by the
// menu's profile dialog, and the menu's single-value dialogs.
#include <gtest/gtest.h>

#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

const std::vector<std::pair<std::string, int>> kFiveDays = {
    {"06-10-1995", 153}, {"06-11-1995", 152}, {"06-12-1995", 152}, {"06-13-1995", 151},
    {"06-14-1995", 151}};
const std::string kPrinter = "HPLJ     2\x03";

class Profile : public InstalledUserTest {
 protected:
  std::string Dta() const {
    for (const char* name : {"SCALEPAD.DTA", "scalepad.dta"})
      if (FileExists(driveC / ("USER/" + std::string(name))))
        return ReadFile(driveC / ("USER/" + std::string(name)));
    return "<none>";
  }
};

// The first run ends in the menu; its profile dialog then only confirms the
// stored values and must leave the first weight where it is.
TEST_F(Profile, TheMenusProfileDialogAfterTheFirstRunKeepsTheFirstWeight) {
  RunResult r = Run({}, "key Enter\ntype Ann\nkey Enter\ntype 150\nkey Enter\ntype y\n"
                        "type y\ntype 152\nkey Enter\n"
                        "key Enter\nwait 1\n"     // the sample graph follows
                        "key Enter\nwait 1\n"     // the sample graph
                        "key Enter\nwait 1\n"     // the menu's introduction
                        "key Enter\nwait 1\n"     // the few-weights notice
                        "snapshot menu\n"
                        "type w\nwait 1\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                        "key Enter\nwait 1\nsnapshot confirm\ntype y\nwait 1\n"
                        "snapshot back\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("menu", kMenuFooter)) << Screen("menu");
  EXPECT_TRUE(Shows("confirm", "Your name is Ann.")) << Screen("confirm");
  EXPECT_TRUE(Shows("back", kMenuFooter)) << Screen("back");
  EXPECT_EQ(Dta(), DatabaseBytes(150, "Ann", {{"06-16-1995", 152}}));
}

TEST_F(Profile, NewGoalKeepsTheOldOnEmptyEntryRefusesOutOfRangeAndKeepsThePrinter) {
  WriteFile(driveC / "USER/SCALEPAD.DTA", DatabaseBytes(140, "Ann", kFiveDays, kPrinter));
  RunResult r = Run({"m"}, "type n\nwait 1\nsnapshot goal\n"
                           "type 89\nkey Enter\nsnapshot refused\n"
                           "wait 5\ntype 501\nkey Enter\n"
                           "type 500\nkey Enter\nwait 1\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("goal", "Your current weight goal is:  140 lbs.")) << Screen("goal");
  EXPECT_TRUE(Shows("goal", "Please enter your weight goal.  ___ lbs."));
  EXPECT_TRUE(Shows("refused", "Please enter a value between 90 and 500 lbs!")) << Screen("refused");
  EXPECT_TRUE(Shows("menu", kMenuFooter)) << Screen("menu");
  EXPECT_EQ(Dta(), DatabaseBytes(500, "Ann", kFiveDays, kPrinter));
  // Each refused goal rings the bell, at the moment it is refused.
  std::vector<std::string> bells = Bells();
  ASSERT_EQ(bells.size(), 2u);
  EXPECT_EQ(bells[0].substr(0, 10), "bell 12:00");
  EXPECT_GE(bells[1].substr(5), "12:00:05") << bells[0] << " then " << bells[1];

  // Enter alone keeps the old goal.
  r = Run({"m"}, "type n\nwait 1\nkey Enter\nwait 1\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(Dta(), DatabaseBytes(500, "Ann", kFiveDays, kPrinter));
  EXPECT_EQ(Bells().size(), 2u) << "a goal kept rings no bell";
}

TEST_F(Profile, TheNameChangeWritesRecord3Only) {
  WriteFile(driveC / "USER/SCALEPAD.DTA", DatabaseBytes(140, "Ann", kFiveDays, kPrinter));
  RunResult r = Run({"m"}, "type f\nwait 1\nkey Down\nkey Enter\nwait 1\nsnapshot name\n"
                           "type Maximilian Ostro\nkey Enter\nwait 1\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("name", "Your name is currently recorded as:  \"Ann\"")) << Screen("name");
  // The field takes 15 characters.
  EXPECT_EQ(Dta(), DatabaseBytes(140, "Maximilian Ostr", kFiveDays, kPrinter));
}

}  // namespace
