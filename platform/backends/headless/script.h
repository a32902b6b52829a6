// The headless backend's input script: one event a line.
//
//   type TEXT          each character of TEXT is one key event
//   key NAME           Enter, Esc, Tab, Backspace, Space, F1..F10, Up, Down,
//                      Left, Right, Home, End, PgUp, PgDn, Del, Alt+X
//   click X Y [left|right|middle]
//   move X Y
//   down [button]      up [button]
//   wait SECONDS       snapshot NAME       ahead TEXT
//   # comment, blank lines
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace script {

enum class EventKind { Key, Ahead, Click, Move, Down, Up, Wait, Snapshot };

struct Event {
  EventKind kind = EventKind::Key;
  int line = 0;                   // line number in the script, from 1
  std::vector<std::string> keys;  // Key: one key; Ahead: all of them
  int x = 0, y = 0;               // Click, Move
  int buttons = 0;                // Click, Down, Up: bit 0 left, 1 right, 2 middle
  double seconds = 0;             // Wait
  std::string name;               // Snapshot
};

// The DOS key string of a key name ("Enter" -> CHR 13, "Alt+F" -> NUL + 21h);
// names are matched without regard to case. False for an unknown name.
bool KeyFromName(std::string_view name, std::string& key);

// Parses a whole script. On the first bad line: false, `errorLine` its number
// and `error` what is wrong with it.
bool Parse(std::string_view text, std::vector<Event>& events, int& errorLine, std::string& error);

}  // namespace script
