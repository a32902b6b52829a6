// Where the window was and how large: kept in $XDG_STATE_HOME/scalepad/window
// (default ~/.local/state) from one run to the next, and handed to a program
// loaded in place of this one.
#pragma once

#include <string>

namespace windowstate {

struct Place {
  bool known = false;  // nothing below is set while false
  int x = 0, y = 0;    // the frame's top-left corner on the desktop
  int width = 0, height = 0;  // the window's inside, when neither maximised nor fullscreen
  bool maximized = false;
  bool fullscreen = false;
};

// One line of text, and back; a line that does not read gives an unknown place.
std::string Text(const Place& place);
Place FromText(const std::string& text);

// The state file's path ("" when neither XDG_STATE_HOME nor HOME is set).
std::string FilePath();
// The place of the last run; unknown when there is no readable file.
Place Load();
// Writes the file whole under a temporary name and renames it over the old
// one, so a crash leaves the old place or the new, never half of one.
bool Save(const Place& place);

}  // namespace windowstate
