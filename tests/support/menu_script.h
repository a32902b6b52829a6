// The menu as the test scripts meet it: the footer that shows it is up, and
// the keys that choose one of its items.
#pragma once

#include <string>

namespace testing_support {

inline constexpr const char* kMenuFooter = "press \"F1\" for instructions, \"Esc\" to quit";

// Opens `menu` by its hot letter and goes down to its `item`-th entry. The
// wait lets the chosen screen come up before the next key (the menu and the
// dialogs' fields each discard keys typed ahead).
inline std::string Choose(char menu, int item) {
  std::string s = std::string("type ") + menu + "\n";
  for (int i = 1; i < item; ++i) s += "key Down\n";
  return s + "key Enter\nwait 0.5\n";
}

}  // namespace testing_support
