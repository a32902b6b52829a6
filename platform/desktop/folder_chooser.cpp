// The folder chooser: the desktop portal's FileChooser over the session
// bus (in the window module), else zenity --file-selection --directory, its
// output read through a pipe.
#include "platform/desktop/folder_chooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_select.h"
#include "platform/desktop/folder_chooser_portal.h"

extern char** environ;

namespace host {

std::string ExistingFolder(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\n') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return "";
  char real[PATH_MAX];
  struct stat st;
  if (realpath(path.c_str(), real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return "";
  return real;
}

namespace {

constexpr size_t kMostOutput = 65536;

// zenity's answer as a folder: one absolute path ending in a line end.
std::string FolderIn(std::string output) {
  if (output.empty() || output.back() != '\n') return "";
  output.pop_back();
  return ExistingFolder(output);
}

// The portal, when the window module (which speaks to the session bus) is there.
bool AskPortal(const std::string& title, FolderChoice& choice) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return false;
  std::string why;
  const backend::WindowModule* module = backend::LoadWindowModule(why);
  bool chosen = false;
  if (module == nullptr || !module->portalChooseFolder(title, choice.folder, chosen)) return false;
  choice.answer = chosen ? ChooserAnswer::Chosen : ChooserAnswer::Cancelled;
  return true;
}

}  // namespace

FolderChoice ChooseFolder(const std::string& title) {
  FolderChoice choice;
  bool reached = false;  // the portal runs its own main context, on the worker that waits for it
  backend::RunBlocking([&] { reached = AskPortal(title, choice); });
  if (reached) return choice;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return choice;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::string titleArgument = "--title=" + title;
  std::vector<std::string> argv = {"zenity", "--file-selection", "--directory", titleArgument};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    if (spawned == ENOENT) choice.answer = ChooserAnswer::Missing;
    return choice;
  }
  std::string output;
  bool tooLong = false;
  int status = 0;
  backend::RunBlocking([&] {
    for (;;) {
      char buffer[4096];
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (output.size() + size_t(n) > kMostOutput) tooLong = true;
      else output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return choice;
  choice.folder = FolderIn(output);
  if (!choice.folder.empty()) choice.answer = ChooserAnswer::Chosen;
  return choice;
}

}  // namespace host
