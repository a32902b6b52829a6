// The headless backend as a program sees it: when scripted events arrive,
// click phases, the virtual clock and the end of the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/in_process.h"
#include "platform/control.h"
#include "platform/host.h"
#include "platform/input/input.h"

namespace {

// Starts the headless backend on a script written to a temporary file.
class Headless : public testing_support::HeadlessTest {
 protected:
  void Start(const std::string& script, bool mouse = true) {
    StartOnScript(script, {.mouse = mouse, .program = "TEST.EXE"});
  }
};

// Polls until a key comes, as a wait for a key does; gives up after many polls.
std::string WaitKey() {
  for (int i = 0; i < 100000; ++i) {
    std::string k = input::PollKey();
    if (!k.empty()) return k;
  }
  return "<none>";
}

void StartWithoutScript() { testing_support::StartHeadless({.mouse = true, .program = "TEST.EXE"}); }

void Flush() {
  while (!input::PollKey().empty()) {
  }
}

TEST_F(Headless, ScriptedKeysSurviveFlushingAndTypedAheadKeysDoNot) {
  Start("type ab\nahead xy\nkey Alt+F\n");
  control::RunProgram([] {
    Flush();
    EXPECT_EQ(WaitKey(), "a");
    Flush();
    Flush();
    Flush();  // three discards back to back must not eat "b"
    EXPECT_EQ(WaitKey(), "b");
    Flush();
    EXPECT_EQ(WaitKey(), "x");  // both typed-ahead keys are in the buffer now
    Flush();                    // so "y" is discarded
    EXPECT_EQ(WaitKey(), std::string("\0\x21", 2));
    control::EndProgram(0);
  });
}

TEST_F(Headless, ClickIsReleasedThenHeldUntilReadThenReleased) {
  Start("click 100 200 right\nclick 5 6\n");
  control::RunProgram([] {
    input::MouseReset();
    // A loop that reads only the buttons sees each click.
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) seen.push_back(input::ButtonsDown());
    // read 1: nothing delivered yet; 2: click delivered, released; 3: held; 4: released
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);
    int held = 0;
    for (int s : seen) held += s != 0;
    EXPECT_EQ(held, 2);  // the second click was seen too, once
    int x = 0, y = 0;
    input::GetPointer(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    control::EndProgram(0);
  });
}

TEST_F(Headless, ClickEndsAWaitForKeyOrClickOnce) {
  Start("click 10 10\ntype z\n");
  control::RunProgram([] {
    input::MouseReset();
    // The wait for a key or a click: a button already down does not count.
    auto waitKeyOrClick = [] {
      bool latch = true;
      for (int i = 0; i < 100000; ++i) {
        std::string k = input::PollKey();
        if (!k.empty()) return k;
        int b = input::ButtonsDown();
        if (b != 0 && !latch) return std::string("\r");
        if (b == 0) latch = false;
      }
      return std::string("<none>");
    };
    EXPECT_EQ(waitKeyOrClick(), "\r");
    EXPECT_EQ(waitKeyOrClick(), "z");
    control::EndProgram(0);
  });
}

TEST_F(Headless, WithoutAMouseDriverClicksAreSkipped) {
  Start("click 10 10\nkey Esc\n", false);
  control::RunProgram([] {
    EXPECT_FALSE(input::MouseReset());
    EXPECT_EQ(input::ButtonsDown(), 0);
    EXPECT_EQ(WaitKey(), "\x1b");
    control::EndProgram(0);
  });
}

TEST_F(Headless, VirtualClockMovesThroughPausesPollsAndWaits) {
  Start("wait 30\nkey Enter\n");
  control::RunProgram([] {
    double start = timer::TimeOfDay();
    EXPECT_DOUBLE_EQ(start, 12 * 3600.0);
    timer::Pause(1.0);
    EXPECT_DOUBLE_EQ(timer::TimeOfDay(), start + 1.0);
    // A loop that only watches the clock still sees ten seconds pass.
    double t0 = timer::TimeOfDay();
    while (timer::TimeOfDay() - t0 < 10) {
    }
    // The key comes only once 30 seconds have passed at the program's polls.
    double beforeWait = timer::TimeOfDay();
    EXPECT_EQ(WaitKey(), "\r");
    double waited = timer::TimeOfDay() - beforeWait;
    EXPECT_GE(waited, 30.0);
    EXPECT_LT(waited, 30.1);
    control::EndProgram(0);
  });
}

TEST_F(Headless, UsedUpScriptEndsWithStatus3AfterOneFlushPoll) {
  EXPECT_EXIT(
      {
        Start("key Enter\n");
        std::exit(control::RunProgram([] {
          if (WaitKey() != "\r") control::EndProgram(9);
          if (!input::PollKey().empty()) control::EndProgram(8);  // the flush poll is allowed
          WaitKey();
          control::EndProgram(7);
        }));
      },
      ::testing::ExitedWithCode(3), "script is used up");
}

TEST_F(Headless, NoScriptBehavesAsAnEmptyOne) {
  EXPECT_EXIT(
      {
        StartWithoutScript();
        std::exit(control::RunProgram([] { WaitKey(); }));
      },
      ::testing::ExitedWithCode(3), "used up");
}

TEST_F(Headless, CommandTailJoinsTheArguments) {
  setenv("SCALEPAD_VIDEO", "headless", 1);
  unsetenv("SCALEPAD_INPUT");
  char a0[] = "X", a1[] = "win", a2[] = "ExampleDatabaseLoaded";
  char* argv[] = {a0, a1, a2, nullptr};
  host::Start(3, argv, "X.EXE");
  EXPECT_EQ(host::CommandTail(), "win ExampleDatabaseLoaded");
  EXPECT_FALSE(host::DisplayHandedOver());
}

TEST(Clock, DateSettingIsValidatedAndABadOneIgnored) {
  setenv("SCALEPAD_DATE", "02-29-2024", 1);
  EXPECT_EQ(timer::DosDate(), "02-29-2024");
  for (const char* bad : {"02-30-2024", "13-01-2024", "2024-02-01", "02-29-2023", "1-1-2024"}) {
    setenv("SCALEPAD_DATE", bad, 1);
    std::string date = timer::DosDate();
    EXPECT_NE(date, bad);
    EXPECT_EQ(date.size(), 10u) << bad;
  }
  unsetenv("SCALEPAD_DATE");
}

}  // namespace
