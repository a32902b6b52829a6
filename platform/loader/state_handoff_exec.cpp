// Starting another program with the state handed on. Programs are started
// with execv and an argument vector: no shell ever sees a command.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_select.h"
#include "platform/dos/database_lock.h"
#include "platform/dos/drives.h"
#include "platform/host.h"
#include "platform/printer/printer_port.h"
#include "platform/loader/state_handoff.h"
#include "platform/video/vga.h"

namespace handoff {
namespace {

bool RegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<char*> ArgumentVector(const std::string& file, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Writes the state file and names it in the environment for the next program.
bool PrepareHandOff(std::string& path) {
  database_lock::HandOn();  // the next program holds the database as this one did
  std::string token, error;
  if (!Write(Capture(), path, token, error)) {
    std::fprintf(stderr, "hand-off: %s; the next program starts without the display\n", error.c_str());
    path.clear();
    return false;
  }
  setenv(kPathVariable, path.c_str(), 1);
  setenv(kTokenVariable, token.c_str(), 1);
  return true;
}

void ForgetHandOff(const std::string& path) {
  database_lock::KeepPrivate();
  if (!path.empty()) unlink(path.c_str());
  unsetenv(kPathVariable);
  unsetenv(kTokenVariable);
}

// Takes the backend back up after the window was released for another program.
void Resume(const std::string& backendState) {
  backend::Active();
  backend::LoadState(backendState);
  if (vga::CurrentMode() != vga::Mode::HostTerminal) backend::OpenDisplay();
}

}  // namespace

std::string Executable(const std::string& hostFile) {
  if (!RegularFile(hostFile)) return "";
  if (access(hostFile.c_str(), X_OK) == 0) return hostFile;
  std::string own = host::OwnExecutable();
  if (own.empty()) return "";
  std::string folder = own.substr(0, own.rfind('/') + 1);
  std::string name = drives::UpperName(hostFile.substr(hostFile.rfind('/') + 1));
  std::string candidate = folder + name;
  if (RegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  return "";
}

int ExecInPlace(const std::string& hostFile, const std::vector<std::string>& arguments) {
  ports::EndAllJobs();  // exit handlers never run across an exec: send what was printed now
  std::string path;
  PrepareHandOff(path);
  std::string backendState = backend::SaveState();
  std::fflush(nullptr);
  backend::Shutdown();
  std::vector<char*> argv = ArgumentVector(hostFile, arguments);
  execv(hostFile.c_str(), argv.data());
  int err = errno;
  ForgetHandOff(path);
  Resume(backendState);
  return err;
}

int RunChild(const std::string& hostFile, const std::vector<std::string>& arguments) {
  ports::EndAllJobs();
  std::string path;
  PrepareHandOff(path);
  ReturnSlot slot = AskForReturn();
  std::string backendState = backend::SaveState();
  std::fflush(nullptr);
  backend::Shutdown();
  std::vector<char*> argv = ArgumentVector(hostFile, arguments);
  pid_t child = fork();
  if (child == 0) {
    execv(hostFile.c_str(), argv.data());
    _exit(127);
  }
  int err = child < 0 ? errno : 0;
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The child took the state file; remove it if it never did.
  ForgetHandOff(path);
  // The screen, script and directories go on from where the child (or the
  // last program loaded in its place) left them. The display is not opened
  // again: the command processor draws nothing, and the next program takes
  // the screen over.
  Parts back;
  bool handedBack = TakeReturn(slot, back);
  backend::Active();
  if (!handedBack || !Adopt(back)) backend::LoadState(backendState);
  return err;
}

}  // namespace handoff
