// Handing the state back from a child to the command processor that started
// it, and taking over handed-on parts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_select.h"
#include "platform/dos/dos_state.h"
#include "platform/loader/state_handoff.h"
#include "platform/video/vga.h"

namespace handoff {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool Adopt(const Parts& parts) {
  std::vector<std::uint8_t> bytes(parts.vga.begin(), parts.vga.end());
  if (!vga::LoadState(bytes)) return false;
  std::string_view backendPart = parts.backend;
  std::string backendName, backendState;
  if (GetField(backendPart, backendName) && GetField(backendPart, backendState) &&
      backendName == backend::Active().name)
    backend::LoadState(backendState);
  dos::LoadDosState(parts.dos);
  return true;
}

ReturnSlot AskForReturn() {
  ReturnSlot slot;
  slot.outer = std::getenv(kReturnPathVariable) != nullptr;
  slot.outerPath = Setting(kReturnPathVariable);
  slot.outerToken = Setting(kReturnTokenVariable);
  std::string error;
  if (!NewStateName(slot.path, slot.token, error)) {
    std::fprintf(stderr, "hand-off: %s; the batch file goes on without the screen\n", error.c_str());
    slot.path.clear();
    unsetenv(kReturnPathVariable);
    unsetenv(kReturnTokenVariable);
    return slot;
  }
  setenv(kReturnPathVariable, slot.path.c_str(), 1);
  setenv(kReturnTokenVariable, slot.token.c_str(), 1);
  return slot;
}

bool TakeReturn(const ReturnSlot& slot, Parts& parts) {
  if (slot.outer) {
    setenv(kReturnPathVariable, slot.outerPath.c_str(), 1);
    setenv(kReturnTokenVariable, slot.outerToken.c_str(), 1);
  } else {
    unsetenv(kReturnPathVariable);
    unsetenv(kReturnTokenVariable);
  }
  if (slot.path.empty() || access(slot.path.c_str(), F_OK) != 0) return false;  // none handed back
  std::string why;
  bool taken = Take(slot.path, slot.token, parts, why);
  if (!taken) {
    std::fprintf(stderr, "hand-off: ignoring the state handed back in %s: %s\n", slot.path.c_str(), why.c_str());
    unlink(slot.path.c_str());
  }
  return taken;
}

void HandBack() {
  std::string path = Setting(kReturnPathVariable);
  std::string token = Setting(kReturnTokenVariable);
  if (path.empty()) return;
  // Once: a program started from this one gets a slot of its own.
  unsetenv(kReturnPathVariable);
  unsetenv(kReturnTokenVariable);
  // Only into the private state folder, where the starter named it.
  const std::string folder = StateFolder();
  if (folder.empty() || path.compare(0, folder.size() + 1, folder + "/") != 0 ||
      path.find('/', folder.size() + 1) != std::string::npos) {
    std::fprintf(stderr, "hand-off: %s is not in the state folder; nothing is handed back\n", path.c_str());
    return;
  }
  std::string error;
  if (!WriteAt(Capture(), path, token, error))
    std::fprintf(stderr, "hand-off: %s; the batch file goes on without the screen\n", error.c_str());
}

}  // namespace handoff
