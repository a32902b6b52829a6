// The notification helper: a process of its own that sends one
// notification (through the window module, which speaks to the session bus)
// and waits for its action there.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend_select.h"
#include "platform/desktop/desktop_notification.h"
#include "platform/desktop/desktop_notification_helper.h"

namespace notification {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  std::string text = value != nullptr ? value : "";
  unsetenv(name);
  return text;
}

}  // namespace

bool HelperAsked(int argc, char** argv) {
  return argc == 2 && std::strcmp(argv[1], kHelperArgument) == 0 && std::getenv(kBusVariable) != nullptr;
}

void RunHelper() {
  // Nothing of the program that started it stays open here (its database
  // lock least of all).
  close_range(3, ~0u, 0);
  // A process of its own: the program that started the helper waits only
  // for this first one, which ends at once.
  pid_t pid = fork();
  if (pid != 0) _exit(0);
  setsid();
  std::string bus = Setting(kBusVariable), text = Setting(kTextVariable), file = Setting(kFileVariable);
  std::string why;
  if (const backend::WindowModule* module = backend::LoadWindowModule(why)) module->notify(bus, text, file);
  _exit(0);
}

}  // namespace notification
