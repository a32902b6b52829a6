// The keyboard, the mouse driver (int 33h) and the clock, as the programs see
// them. The active backend (an SDL2 window or the headless script) feeds them.
//
// Keys are DOS key strings: one character, or NUL followed by the scan code
// for extended keys (F1, arrows, Home, End, PgUp, PgDn, Del, Alt + letter).
#pragma once

#include <string>

#include "platform/input/keys.h"

namespace input {

// The next key from the keyboard buffer, or "" at once when none waits.
// Repeated empty polls yield the processor, so busy loops stay cheap.
std::string PollKey();
// Discards the keys typed ahead, then waits for the next key.
std::string WaitKey();

// Closing the window ends the program at its next poll, unless a screen
// that holds work closing would lose holds the close: the close then
// reaches that screen once as kCloseKey (at a poll of a loop that waits,
// never of one that discards typed-ahead keys) and CloseRequested() stays
// true. The screen asks its own question and ends the program.
inline const std::string kCloseKey = keys::Extended(keys::kClose);
void HoldClose(bool hold);
bool CloseRequested();
// A point where stopping loses nothing: a close request ends the program here.
void EndIfCloseRequested();

// Mouse driver services in 640x480 coordinates.
bool MouseReset();  // functions 20h and 0: true when a driver answers
void ShowPointer();
void HidePointer();
void GetPointer(int& x, int& y);
int ButtonsDown();  // bit 0 left, 1 right, 2 middle
void SetPointer(int x, int y);

}  // namespace input

namespace timer {

// The DOS date as MM-DD-YYYY (local time, or the setting SCALEPAD_DATE).
std::string DosDate();
// Seconds since midnight with sub-second resolution (the language's TIMER).
double TimeOfDay();
// The host's own clock as TimeOfDay counts (local time): what the backends
// with a real clock give.
double HostTimeOfDay();
// Waits the given time (virtual in the headless backend).
void Pause(double seconds);
// The bell.
void Beep();

}  // namespace timer
