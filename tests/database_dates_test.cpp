// date2number and nextdatedown: the reference values, an independent
// calendar over the whole range of the DOS clock, and the length check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/in_process.h"
#include "database/dates.h"
#include "platform/control.h"
#include "tests/support/run_program.h"

namespace {

namespace chr = std::chrono;

std::string DateText(chr::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned(day.month()), unsigned(day.day()),
                int(day.year()));
  return text;
}

TEST(Dates, Date2NumberMatchesTheReferenceValues) {
  const std::pair<const char*, float> cases[] = {
      {"01-01-1989", 366},  {"02-28-1995", 2615}, {"03-01-1995", 2616}, {"06-15-1995", 2722},
      {"02-29-1996", 2981}, {"03-01-1996", 2982}, {"12-31-1999", 4382}, {"01-01-2000", 4383},
      {"02-29-2000", 4442}, {"03-01-2000", 4443}};
  for (const auto& [date, number] : cases) EXPECT_EQ(date2number(date), number) << date;
}

// With the reference values this pins every number from 1989 on; the days
// from 1980 (the start of the DOS clock) count on into them.
TEST(Dates, EveryDayFrom1980To2099IsOneMoreThanTheDayBefore) {
  chr::sys_days day = chr::year{1980} / chr::January / 1;
  const chr::sys_days last = chr::year{2099} / chr::December / 31;
  float previous = date2number(DateText(day));
  for (++day; day <= last; ++day) {
    std::string text = DateText(day);
    float number = date2number(text);
    ASSERT_EQ(number, previous + 1) << text;
    previous = number;
  }
}

TEST(Dates, NextDateDownIsThePreviousCalendarDay) {
  chr::sys_days day = chr::year{1989} / chr::January / 1;
  const chr::sys_days last = chr::year{2099} / chr::December / 31;
  for (; day <= last; ++day) {
    std::string text = DateText(day);
    ASSERT_EQ(nextdatedown(text), DateText(day - chr::days{1})) << text;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"03-01-1996", "02-29-1996"}, {"03-01-1995", "02-28-1995"}, {"02-01-1996", "01-31-1996"},
      {"01-01-1995", "12-31-1994"}, {"10-01-1995", "09-30-1995"}, {"06-16-1995", "06-15-1995"}};
  for (const auto& [date, before] : cases) EXPECT_EQ(nextdatedown(date), before) << date;
}

TEST(Dates, TextsOfTheRightLengthNeverFail) {
  // Wrong contents give a meaningless result, but a result.
  EXPECT_EQ(date2number("          "), date2number("00-00-0000"));
  EXPECT_FALSE(nextdatedown("ab-cd-efgh").empty());
}

// A date that is not ten characters long rings, prints the function's name,
// waits for a key and ends the program.
class DateLength : public ::testing::TestWithParam<std::string> {};

void RunWithScript(const std::string& script, const std::string& outputPath,
                   void (*call)(const std::string&), const std::string& argument) {
  std::string scriptPath = outputPath + ".script";
  std::ofstream(scriptPath) << script;
  if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) std::_Exit(90);
  testing_support::StartHeadless({.script = scriptPath, .mouse = true});
  int status = control::RunProgram([&] {
    call(argument);
    std::fflush(stdout);
    std::_Exit(91);  // the function returned: the check failed to stop
  });
  std::fflush(stdout);
  std::_Exit(status);
}

TEST_P(DateLength, EndsTheProgramWithItsMessageAfterAKey) {
  testing_support::TempDir dir;
  const std::string date = GetParam();
  struct Case {
    void (*call)(const std::string&);
    const char* message;
  };
  const Case cases[] = {{[](const std::string& d) { date2number(d); }, "error date2number"},
                        {[](const std::string& d) { nextdatedown(d); }, "error nextdatedown"}};
  for (const Case& c : cases) {
    std::string out = dir / "out.txt";
    EXPECT_EXIT(RunWithScript("key Enter\n", out, c.call, date), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(testing_support::ReadFile(out).find(c.message), std::string::npos) << c.message;
    // Without a key to come it keeps waiting (the script runs out: status 3).
    EXPECT_EXIT(RunWithScript("", out, c.call, date), ::testing::ExitedWithCode(3), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DateLength,
                         ::testing::Values("06-15-199", "06-15-19955", "", "6-15-1995"));

}  // namespace
