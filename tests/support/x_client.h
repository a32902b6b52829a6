// A small X client of the tests' own on a test's X server: what xdotool
// cannot do there (watch every window being created, ask a window to close
// as the desktop's close button does).
#pragma once

#include <string>

namespace testing_support {

// Counts the windows that clients create on `display` from its creation on.
class WindowCreations {
 public:
  explicit WindowCreations(const std::string& display);
  ~WindowCreations();
  WindowCreations(const WindowCreations&) = delete;
  WindowCreations& operator=(const WindowCreations&) = delete;
  bool Watching() const { return display_ != nullptr; }
  // Windows created so far (top-level windows of any client but the window manager's frames).
  int Count();

 private:
  void* display_ = nullptr;
  int count_ = 0;
};

// Sends WM_DELETE_WINDOW to the window `id` (decimal, as xdotool prints it).
bool AskToClose(const std::string& display, const std::string& id);

// The window's top-left corner on the screen; false when it cannot be read.
bool ScreenPosition(const std::string& display, const std::string& id, int& x, int& y);

// The window's inside size; false when it cannot be read.
bool WindowSize(const std::string& display, const std::string& id, int& width, int& height);
// The window's pixels, 8-bit RGB rows of `width` pixels ("" when they cannot be read).
std::string WindowPixels(const std::string& display, const std::string& id, int& width, int& height);
// Asks the window manager to add or remove a state of the window, as its
// own menu does (_NET_WM_STATE_FULLSCREEN, _NET_WM_STATE_MAXIMIZED_VERT ...);
// a second state may be given for the same request.
bool SetWindowState(const std::string& display, const std::string& id, bool on, const std::string& state,
                    const std::string& second = "");

}  // namespace testing_support
