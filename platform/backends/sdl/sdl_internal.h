// The routines the files of the SDL2 backend offer one another. Each file
// keeps its own state; only the routines below cross between them. Every
// routine here runs on the program's own thread (the one that started SDL's
// video), except the job given to RunBlocking. Private to platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backends/sdl/window_state.h"

namespace backend::sdl {

double Monotonic();

// How long the program waits for input with the display off before the
// window is shown dark.
constexpr double kDarkAfterSeconds = 0.05;

// sdl_window.cpp: the window and what it shows.
bool StartVideo();
void StopVideo();  // closes the window and SDL
// A mode was set: the window opens at the first frame shown. False when
// there is no display to open it on.
bool WantWindow();
bool WindowWanted();
bool WindowOpen();
void CloseWindow();
windowstate::Place CurrentPlace();  // for the next window (this one's, or the next run's)
void HandOverPlace(const windowstate::Place& place);  // from the program that loaded this one
void ToggleFullscreen();
void Repaint();     // the whole window is drawn again at the next refresh
void NotePlace();   // the window was moved, resized, maximised or restored
void PointerShown(bool shown);
// Shows what changed; opens the window at the first frame that is shown.
void Refresh();
double SinceRefresh();
double NextBlinkChange();  // seconds until the text blink phase turns, or a large number
bool DarkPending();  // the display is off and the window is not dark yet
// The frame the window shows now: 640 pixels a row, `height` rows.
const std::uint32_t* ShownFrame(int& height);

// sdl_picture.cpp: the frame scaled into the window.
// Places the picture in a window of this inside size.
void FitPicture(int windowWidth, int windowHeight, int frameHeight);
bool PictureFits(int windowWidth, int windowHeight);
// The frame pixel under a point of the window.
void PictureFromWindow(int windowX, int windowY, int& x, int& y);
// Draws the pixels of `area` of `frame` into the window surface (32 bits a
// pixel); `drawn` is the part of the surface that changed.
bool DrawPicture(SDL_Surface* surface, const std::uint32_t* frame, const SDL_Rect& area, SDL_Rect& drawn);

// sdl_events.cpp: the window's events, taken on the program's thread.
void Pump();
void QueueKey(const std::string& key);
bool TakeKey(std::string& key);
void ForgetKeys();
// True once after a key came from the window.
bool TakeKeyArrival();
int TakeButtons();  // the buttons held now or pressed since the last call
// The pointer position the program set, kept until the host pointer moves.
void HoldPointer(int x, int y);
bool HeldPointer(int& x, int& y);

// sdl_keys.cpp
std::string KeyString(const SDL_Keysym& k);
// Typed text (UTF-8) as keys in the screen font's code page; a character
// the code page lacks is refused with the bell.
void TypeText(const char* utf8);
// The desktop's own keys, handled here and never seen by the program:
// F11 (fullscreen) and Ctrl+C (the screen to the clipboard as a picture).
bool DesktopKey(const SDL_Keysym& k, bool repeated);
int ButtonBits(Uint32 mask);

// sdl_backend.cpp: the wait for input.
// True while the program polls for input and finds none; `since` is when
// the first empty poll of the row came.
bool Waiting(double& since);

// sdl_clipboard.cpp: the screen as a PNG picture on the desktop's clipboard.
void CopyScreen();


// sdl_bell.cpp
void Bell();
void CloseBell();

// sdl_service.cpp: a job that may block for long, run on a worker while
// this thread answers the window.
void RunBlocking(const std::function<void()>& job);
void StopWorker();

}  // namespace backend::sdl
