// State and routines shared by the files of the SDL2 backend. Private to
// platform/.
#pragma once

#include <SDL.h>
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/video/vga.h"
#include "platform/backends/sdl/window_state.h"

namespace backend::sdl {

// One output pixel along an axis of the scaled picture: the two source
// pixels it lies between and the weight (0..256) of the second.
struct Tap {
  int from = 0, to = 0, weight = 0;
};

struct Sdl {
  bool videoReady = false;
  bool wanted = false;  // a mode was set: the window opens at the first frame shown
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window surface last drawn into
  int frameHeight = vga::kHeight;
  // Where the frame shows inside the window (the rest is black), and how
  // each of its columns and rows is sampled from the frame.
  SDL_Rect picture{0, 0, vga::kWidth, vga::kHeight};
  std::vector<Tap> columns, rows;
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::uint64_t presentedChange = ~0ull;
  bool presentedDark = false;
  bool presentedBlink = true;
  bool repaint = false;
  std::deque<std::string> keys;
  bool keyArrived = false;  // a key came from the window since the last empty poll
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
  // Where the window is and how large; from the program that loaded this
  // one, else from the last run.
  windowstate::Place place;
  bool placeHandedOver = false;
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
void RememberPlace();
void ToggleFullscreen();
// The frame pixel under a point of the window.
void PictureFromWindow(int windowX, int windowY, int& x, int& y);
void Pump();
void Refresh();
double NextBlinkChange();  // seconds until the text blink phase turns, or a large number

// sdl_picture.cpp: the frame scaled into the window.
// Places the picture in a window of this inside size.
void FitPicture(int windowWidth, int windowHeight, int frameHeight);
// Draws the frame pixels of `area` into the window surface (32 bits a
// pixel); `drawn` is the part of the surface that changed.
bool DrawPicture(SDL_Surface* surface, const SDL_Rect& area, SDL_Rect& drawn);

// sdl_keys.cpp
std::string KeyString(const SDL_Keysym& k);
// Typed text (UTF-8) as keys in the screen font's code page; a character
// the code page lacks is refused with the bell.
void TypeText(const char* utf8);
// The desktop's own keys, handled here and never seen by the program:
// F11 (fullscreen) and Ctrl+C (the screen to the clipboard as a picture).
bool DesktopKey(const SDL_Keysym& k, bool repeated);

// sdl_clipboard.cpp: the screen as a PNG picture on the desktop's clipboard.
void CopyScreen();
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
