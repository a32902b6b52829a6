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

const Ops& HeadlessOps();
const Ops& SdlOps();

// Makes `ops` the active backend and starts it.
void Use(const Ops& ops);
const Ops& Active();
void Shutdown();

// True once the user asked to close the window.
extern bool quitRequested;

}  // namespace backend
