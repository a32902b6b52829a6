// Host start-up: the backend, the display handed over by the program that
// loaded this one, and the command tail.
#include "platform/host.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/backend_select.h"
#include "platform/dos/database_lock.h"
#include "platform/desktop/desktop_notification.h"
#include "platform/loader/program_loader.h"
#include "platform/loader/state_handoff.h"
#include "platform/video/vga.h"

namespace host {
namespace {
std::string commandTail;
std::string programName;
bool displayHandedOver = false;

const backend::Ops& ChosenBackend() {
  const char* video = std::getenv("SCALEPAD_VIDEO");
  std::string v = video ? video : "";
  if (v == "headless") return backend::HeadlessOps();
  if (!v.empty() && v != "sdl" && v != "window")
    std::fprintf(stderr, "SCALEPAD_VIDEO=%s is not known (headless or sdl); using a window\n", v.c_str());
  std::string why;
  if (const backend::WindowModule* module = backend::LoadWindowModule(why)) return *module->window;
  std::fprintf(stderr, "%s: no window can be opened: the window module cannot be loaded: %s\n",
               programName.c_str(), why.c_str());
  return backend::NoWindowOps();
}

// Takes the state file named by the loading program, when it is ours.
void TakeHandOff() {
  const char* pathSetting = std::getenv(handoff::kPathVariable);
  const char* tokenSetting = std::getenv(handoff::kTokenVariable);
  std::string path = pathSetting ? pathSetting : "";
  std::string token = tokenSetting ? tokenSetting : "";
  // Never seen by a program this one starts.
  unsetenv(handoff::kPathVariable);
  unsetenv(handoff::kTokenVariable);
  if (path.empty()) return;

  handoff::Parts parts;
  std::string why;
  if (!handoff::Take(path, token, parts, why)) {
    std::fprintf(stderr, "%s: ignoring the hand-off state %s: %s\n", programName.c_str(), path.c_str(),
                 why.c_str());
    return;
  }
  if (!handoff::Adopt(parts)) {
    std::fprintf(stderr, "%s: ignoring the hand-off state: the display state is malformed\n",
                 programName.c_str());
    return;
  }
  displayHandedOver = true;
  if (vga::CurrentMode() != vga::Mode::HostTerminal && !backend::OpenDisplay())
    std::fprintf(stderr, "%s: the display handed over cannot be shown\n", programName.c_str());
}

// SCALEPAD_COMMAND=LINE asks the program to act as the command processor
// first: LINE (a program with its tail, or a batch file such as
// C:\AUTOEXEC.BAT) runs as DOS would run it at boot, and this program's own
// body never starts.
void RunRequestedCommand() {
  const char* setting = std::getenv("SCALEPAD_COMMAND");
  if (setting == nullptr) return;
  std::string line = setting;
  unsetenv("SCALEPAD_COMMAND");  // the programs it starts run as themselves
  loader::RunCommandLine(line);  // comes back only when the line cannot run
  std::fprintf(stderr, "%s: bad command or file name\n", line.c_str());
  std::exit(1);
}

}  // namespace

void Start(int argc, char** argv, const char* name) {
  if (notification::HelperAsked(argc, argv)) notification::RunHelper();
  programName = name ? name : "";
  commandTail.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail += ' ';
    commandTail += argv[i];
  }
  displayHandedOver = false;
  backend::quitRequested = false;
  backend::Use(ChosenBackend());
  database_lock::AdoptHandedOn();
  TakeHandOff();
  handoff::RemoveStaleStates();
  RunRequestedCommand();
}

void Shutdown() {
  handoff::HandBack();
  backend::Shutdown();
}

const std::string& CommandTail() { return commandTail; }
bool DisplayHandedOver() { return displayHandedOver; }
bool QuitRequested() { return backend::quitRequested; }

std::string OwnExecutable() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
}

}  // namespace host
