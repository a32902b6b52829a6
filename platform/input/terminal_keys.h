// Keys from the terminal, for a backend that has no window open (the
// host-terminal mode): single key presses without echo, Enter for a line
// feed and Backspace for DEL.
#pragma once

#include <string>

namespace terminal_keys {

// One key from the terminal, without waiting. When no more input can come,
// Enter once, then the program ends.
bool Next(std::string& key);
// Waits until a key comes from the terminal or the time is up.
void Wait(int milliseconds);
// The terminal as it was before the first key was read.
void Restore();

}  // namespace terminal_keys
