// Starting the notification helper: the program's own executable, started
// again with the helper's argument, detached from this process.
#include "platform/desktop/desktop_notification.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/desktop_notification_helper.h"
#include "platform/dos/drives.h"
#include "platform/host.h"

extern char** environ;

namespace notification {
namespace {

// The session bus as the desktop names it; "" when there is none.
std::string SessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return "";
  std::string socket = std::string(runtime) + "/bus";
  struct stat st;
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
  return "unix:path=" + socket;
}

// This program's executable, when it is one of ours (a test program that
// prints in its own process starts no helper).
std::string OwnExecutable() {
  std::string path = host::OwnExecutable();
  std::string name = drives::UpperName(path.substr(path.rfind('/') + 1));
  return name == "SCALEPAD.EXE" || name == "CHARTOUT.EXE" ? path : "";
}

}  // namespace

void Show(const std::string& text, const std::string& file) {
  // The headless backend is for scripts and tests: no desktop to tell.
  const char* video = std::getenv("SCALEPAD_VIDEO");
  if (video != nullptr && std::strcmp(video, "headless") == 0) return;
  std::string bus = SessionBus(), executable = OwnExecutable();
  if (bus.empty() || executable.empty()) return;
  std::vector<std::string> settings = {std::string(kBusVariable) + "=" + bus,
                                       std::string(kTextVariable) + "=" + text,
                                       std::string(kFileVariable) + "=" + file};
  std::vector<char*> env;
  for (std::string& s : settings) env.push_back(s.data());
  // The rest of this program's environment, without any older values of those.
  for (char** e = environ; *e != nullptr; ++e) {
    bool ours = false;
    for (const char* name : {kBusVariable, kTextVariable, kFileVariable}) {
      size_t length = std::strlen(name);
      ours = ours || (std::strncmp(*e, name, length) == 0 && (*e)[length] == '=');
    }
    if (!ours) env.push_back(*e);
  }
  env.push_back(nullptr);
  std::string argument = kHelperArgument;
  char* argv[] = {executable.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t pid;
  int spawned = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;
  // The helper leaves a process of its own behind and ends at once.
  for (int tries = 0; tries < 200; ++tries) {
    int status;
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace notification
