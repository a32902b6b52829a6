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

}  // namespace testing_support
