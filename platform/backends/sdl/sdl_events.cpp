// The window's events, taken on the program's own thread: keys queued for
// the program, buttons latched until read, a close asked for, and the
// window's place and pointer kept up to date.
#include <deque>
#include <string>

#include "platform/backend_select.h"
#include "platform/backends/sdl/sdl_internal.h"

namespace backend::sdl {
namespace {

struct Events {
  std::deque<std::string> keys;
  bool keyArrived = false;  // a key came from the window since the last look
  int buttonLatch = 0;      // buttons pressed since the last read
  // The pointer position the program set while the host pointer was not
  // in the focused window; it stays the program's until the pointer enters.
  bool ownPointer = false;
  int ownX = 0, ownY = 0;
};

Events events;

void WindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: quitRequested = true; break;
    case SDL_WINDOWEVENT_EXPOSED: Repaint(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Repaint();
      NotePlace();
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: NotePlace(); break;
    case SDL_WINDOWEVENT_ENTER: events.ownPointer = false; break;
    default: break;
  }
}

}  // namespace

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quitRequested = true; break;
      case SDL_WINDOWEVENT: WindowEvent(e.window); break;
      case SDL_KEYDOWN: {
        if (DesktopKey(e.key.keysym, e.key.repeat != 0)) break;
        std::string key = KeyString(e.key.keysym);
        if (!key.empty()) QueueKey(key);
        break;
      }
      case SDL_TEXTINPUT:
        if (SDL_GetModState() & (KMOD_ALT | KMOD_CTRL)) break;
        TypeText(e.text.text);
        break;
      case SDL_MOUSEMOTION: events.ownPointer = false; break;
      case SDL_MOUSEBUTTONDOWN:
        events.ownPointer = false;
        events.buttonLatch |= ButtonBits(SDL_BUTTON(e.button.button));
        break;
      default: break;
    }
  }
}

void QueueKey(const std::string& key) {
  events.keys.push_back(key);
  events.keyArrived = true;
}

bool TakeKey(std::string& key) {
  if (events.keys.empty()) return false;
  key = events.keys.front();
  events.keys.pop_front();
  return true;
}

void ForgetKeys() { events.keys.clear(); }

bool TakeKeyArrival() {
  bool arrived = events.keyArrived;
  events.keyArrived = false;
  return arrived;
}

int TakeButtons() {
  int buttons = ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | events.buttonLatch;
  events.buttonLatch = 0;
  return buttons;
}

void HoldPointer(int x, int y) {
  events.ownPointer = true;
  events.ownX = x;
  events.ownY = y;
}

bool HeldPointer(int& x, int& y) {
  if (!events.ownPointer) return false;
  x = events.ownX;
  y = events.ownY;
  return true;
}

}  // namespace backend::sdl
