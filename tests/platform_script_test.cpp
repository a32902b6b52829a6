// The headless input script: key names, what each line becomes, and the
// lines that are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/in_process.h"
#include "platform/backends/headless/script.h"

namespace {

// Checks the reader of headless scripts at three levels: single key names, whole scripts turned
// into events, and a program start on a script file. An extended key is a zero byte followed by a
// scan code, so the helper builds it by length, since a plain literal would end at the zero. Each
// refused script gets fresh outputs, so an earlier result cannot pass for a new one.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(ScriptKeys, NamesGiveDosKeyStrings) {
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"Enter", "\r"},         {"esc", "\x1b"},          {"Tab", "\t"},
      {"Backspace", "\b"},     {"Space", " "},           {"F1", Ext(59)},
      {"Home", Ext(71)},       {"Up", Ext(72)},          {"PgUp", Ext(73)},
      {"Left", Ext(75)},       {"Right", Ext(77)},       {"End", Ext(79)},
      {"Down", Ext(80)},       {"PgDn", Ext(81)},        {"Del", Ext(83)},
      {"Alt+F", Ext(0x21)},    {"alt+a", Ext(0x1E)},     {"Alt+Z", Ext(0x2C)},
      {"Alt+M", Ext(0x32)},    {"Alt+Q", Ext(0x10)},
  };
  for (const Case& c : cases) {
    std::string key;
    ASSERT_TRUE(script::KeyFromName(c.name, key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  std::string key;
  // The whole name has to match: a known key with one letter too many, or Alt with nothing after
  // it, is refused like an unknown name.
  for (const char* bad : {"Alt+1", "Alt+", "Enterr", "", "Ctrl+A"}) EXPECT_FALSE(script::KeyFromName(bad, key)) << bad;
}

TEST(ScriptParse, LinesBecomeEvents) {
  std::vector<script::Event> events;
  int line = 0;
  std::string error;
  ASSERT_TRUE(script::Parse("# comment\n\ntype a b\r\nkey Alt+F\nclick 639 479 middle\nmove 1 2\n"
                            "down right\nup\nwait 1.5\nsnapshot menu-1\nahead xy\n",
                            events, line, error))
      << error;
  // The comment and the blank line give no event. "type a b" gives one event per character, three
  // in all, while "ahead xy" stays a single event with two keys; with the seven other lines that
  // makes 11.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].keys, std::vector<std::string>{"a"});
  EXPECT_EQ(events[1].keys, std::vector<std::string>{" "});  // blanks inside the text are typed
  EXPECT_EQ(events[2].keys, std::vector<std::string>{"b"});
  EXPECT_EQ(events[2].line, 3);
  EXPECT_EQ(events[3].keys[0], Ext(0x21));
  EXPECT_EQ(events[4].kind, script::EventKind::Click);
  EXPECT_EQ(events[4].x, 639);
  EXPECT_EQ(events[4].y, 479);
  EXPECT_EQ(events[4].buttons, 4);
  EXPECT_EQ(events[5].kind, script::EventKind::Move);
  EXPECT_EQ(events[6].buttons, 2);
  // An "up" without a button name gives 1, where right is 2 and middle is 4.
  EXPECT_EQ(events[7].buttons, 1);
  EXPECT_DOUBLE_EQ(events[8].seconds, 1.5);
  EXPECT_EQ(events[9].name, "menu-1");
  EXPECT_EQ(events[10].keys, (std::vector<std::string>{"x", "y"}));
}

TEST(ScriptParse, BadLinesAreNamed) {
  const char* bad[] = {
      "key Enterr",  "key",          "click 640 0",     "click 0 480",    "click 1 2 wheel",
      "click 1",     "move -1 3",    "move 1 2 3",      "wait",           "wait -1",
      "wait 1x",     "wait nan",     "snapshot ../x",   "snapshot a/b",   "snapshot",
      "type",        "type caf\xc3\xa9", "down sideways", "jump 3",       "click 1.5 2",
  };
  for (const char* text : bad) {
    std::vector<script::Event> events;
    int line = 0;
    std::string error;
    // The bad line is third, with good lines around it, so 3 can only be the line that failed, not
    // the last line or a count of events.
    std::string script = std::string("type ok\n# fine\n") + text + "\nkey Enter\n";
    EXPECT_FALSE(script::Parse(script, events, line, error)) << text;
    EXPECT_EQ(line, 3) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

void StartOn(const std::string& path) {
  testing_support::StartHeadless({.script = path, .mouse = true, .program = "TEST.EXE"});
}

TEST(ScriptStart, AnUnreadableLineEndsWithStatus2NamingIt) {
  std::string path = "/tmp/platform_script_test_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << "key Enter\ntype abc\n\nclick 700 1\n";
  EXPECT_EXIT(StartOn(path), ::testing::ExitedWithCode(2), "line 4");
  unlink(path.c_str());
  EXPECT_EXIT(StartOn("/nonexistent/script.txt"), ::testing::ExitedWithCode(2), "cannot read");
}

}  // namespace
