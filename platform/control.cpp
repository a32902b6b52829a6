// The non-local exits. Both are carried out by unwinding to the frame that
// owns them (RunProgram, RunMenuLoop), so the destructors on the way run.
#include "platform/control.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos_files.h"
#include "platform/host.h"
#include "platform/input/input.h"

namespace control {
namespace {

struct ProgramEnd {
  int status;
};
struct MenuJump {
  MenuEntry entry;
};

int programDepth = 0;
int menuDepth = 0;

}  // namespace

void EndProgram(int status) {
  dos::CloseAll();
  host::Shutdown();
  std::fflush(stdout);
  if (programDepth == 0) std::exit(status);
  throw ProgramEnd{status};
}

void RunMenuLoop(MenuEntry first, const std::function<void(MenuEntry)>& body) {
  // Entered again from inside the menu: start the running loop afresh
  // instead of nesting another one.
  if (menuDepth > 0) JumpToMenu(first);
  ++menuDepth;
  MenuEntry entry = first;
  while (true) {
    try {
      body(entry);
      entry = MenuEntry::Refresh;
    } catch (const MenuJump& jump) {
      entry = jump.entry;
      input::HoldClose(false);  // the screen that held a close is gone
    } catch (...) {
      --menuDepth;
      throw;
    }
  }
}

bool MenuLoopRunning() { return menuDepth > 0; }

void JumpToMenu(MenuEntry entry) {
  if (menuDepth == 0) {
    std::fprintf(stderr, "internal error: a return to the menu while no menu runs\n");
    EndProgram(1);
  }
  throw MenuJump{entry};
}

int RunProgram(const std::function<void()>& body) {
  ++programDepth;
  int status = 0;
  try {
    body();
    dos::CloseAll();
    host::Shutdown();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  --programDepth;
  menuDepth = 0;
  std::fflush(stdout);
  return status;
}

}  // namespace control
