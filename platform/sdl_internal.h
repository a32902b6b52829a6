// State and routines shared by the files of the SDL2 backend. Private to
// platform/.
#pragma once

#include <SDL.h>
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace backend::sdl {

struct Sdl {
  bool videoReady = false;
  bool wanted = false;  // a mode was set: the window opens at the first frame shown
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window surface last drawn into
  int scale = 1;
  int frameHeight = vga::kHeight;
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::uint64_t presentedChange = ~0ull;
  bool presentedDark = false;
  bool presentedBlink = true;
  bool repaint = false;
  std::deque<std::string> keys;
  int emptyPolls = 0;
  double refreshed = 0;     // monotonic time of the last look at what changed
  double waitingSince = 0;  // monotonic time of the first empty poll in a row
  bool clockRead = false;   // the program read the clock since its last empty poll
  int buttonLatch = 0;      // buttons pressed since the last read
  bool pointerShown = false;
  bool mouse = true;
  // The pointer position the program set while the host pointer was not
  // in the focused window; it stays the program's until the pointer enters.
  bool ownPointer = false;
  int ownX = 0, ownY = 0;
  bool havePosition = false;
  int windowX = 0, windowY = 0;  // the window frame's top-left corner on the desktop
  // The terminal, while no window is open.
  bool terminalRaw = false;
  termios savedTerminal{};
  int stdinEnded = 0;
};

extern Sdl state;  // the SDL backend's state

// How long the program waits for input with the display off before the
// window is shown dark.
constexpr double kDarkAfterSeconds = 0.05;

double Monotonic();

// sdl_window.cpp: the window and what it shows.
bool StartVideo();
bool OpenWindow();
void CloseWindow();
void RememberPosition();
void Pump();
void Refresh();
double NextBlinkChange();  // seconds until the text blink phase turns, or a large number

// sdl_keys.cpp
std::string KeyString(const SDL_Keysym& k);
int ButtonBits(Uint32 mask);

// sdl_terminal.cpp: keys from the terminal while no window is open.
bool TerminalKey(std::string& key);
void WaitTerminal(int milliseconds);
void RestoreTerminal();

// sdl_bell.cpp
void Bell();
void CloseBell();

// sdl_service.cpp: the window served while the program blocks in a system call.
void BeginBlocking();
void EndBlocking();
void StopService();

}  // namespace backend::sdl
