// What the video, input and clock services ask of the active backend (the
// SDL2 window or the headless script). Only platform/ includes this.
#pragma once

#include <functional>
#include <string>

namespace backend {

// Before a video mode is set: true when the display can show it (a window
// could be opened, or the backend needs none).
bool OpenDisplay();
// The display was switched on: a finished screen, shown now.
void ShowFrame();
// The adapter changed: during long work without polls the window still
// shows it (every 20 ms at most) and answers its events.
void KeepUp();

// Key, mouse and clock sources.
bool NextKey(std::string& key);        // false when none waits
void Idle();                           // an empty poll: yield, or advance the virtual clock
void PointerVisible(bool visible);
void Pointer(int& x, int& y);
void MovePointer(int x, int y);
int Buttons();
bool MousePresent();
double Seconds();                      // seconds since midnight
void Pause(double seconds);
void Beep();
// Runs a job that may block for long (a print job written to a slow port)
// while the window goes on answering and showing changes; returns when it
// is done, with errno as the job left it. The job touches neither the
// adapter nor input: it may run on another thread.
void RunBlocking(const std::function<void()>& job);

// The hand-off state of the backend itself (script position, virtual clock,
// window position), carried to a program loaded in place of this one.
std::string SaveState();
void LoadState(const std::string& state);

}  // namespace backend
