// The two backends behind backend.h, and how host start-up picks one.
// Private to platform/.
#pragma once

#include <functional>
#include <string>

namespace backend {

// One backend's entry points; backend.h forwards to the active one.
struct Ops {
  const char* name;
  void (*start)();  // reads the backend's settings; may end the process on bad ones
  void (*shutdown)();
  bool (*openDisplay)();
  void (*showFrame)();
  void (*keepUp)();
  bool (*nextKey)(std::string& key);
  void (*idle)();
  void (*pointerVisible)(bool visible);
  void (*pointer)(int& x, int& y);
  void (*movePointer)(int x, int y);
  int (*buttons)();
  bool (*mousePresent)();
  double (*seconds)();
  void (*pause)(double seconds);
  void (*beep)();
  void (*runBlocking)(const std::function<void()>& job);
  std::string (*saveState)();
  void (*loadState)(const std::string& state);
};

// For a backend with no window to answer meanwhile: the job runs here and now.
inline void RunInPlace(const std::function<void()>& job) { job(); }

const Ops& HeadlessOps();
// Keys from the terminal and no display: what runs when the window module
// cannot be loaded.
const Ops& NoWindowOps();
// In the window module only (scalepad-window.so).
const Ops& SdlOps();

// The window module: the SDL2 window backend and the desktop services that
// talk to the session bus (GIO), loaded only when one of them is needed, so
// that a headless run and the data commands load none of their libraries.
inline constexpr int kWindowModuleVersion = 1;
inline constexpr const char* kWindowModuleFile = "scalepad-window.so";
inline constexpr const char* kWindowModuleEntry = "scalepad_window_module";
struct WindowModule {
  int version;
  const Ops* window;
  // The desktop portal's folder chooser; false when there is no portal.
  bool (*portalChooseFolder)(const std::string& title, std::string& folder, bool& chosen);
  // One desktop notification over the session bus at `bus`; waits for its
  // action when `file` is given.
  void (*notify)(const std::string& bus, const std::string& text, const std::string& file);
};
// The module, loaded at the first call; nullptr (with the reason in `why`)
// when it cannot be found or loaded.
const WindowModule* LoadWindowModule(std::string& why);

// Makes `ops` the active backend and starts it.
void Use(const Ops& ops);
const Ops& Active();
void Shutdown();

// True once the user asked to close the window.
extern bool quitRequested;

}  // namespace backend
