// The printer ports as the BIOS printer service sees them: a status byte,
// bytes sent, a job ended. What stands behind each port lives in the other
// printer_port_*.cpp files (this folder's README.md names them).
#include "platform/printer/printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/dos_errors.h"
#include "platform/printer/printer_port_internal.h"

namespace ports {
namespace {

using namespace internal;

constexpr size_t kJobBuffer = 64 * 1024;
bool exitHookSet = false;

void AtProgramEnd() { EndAllJobs(); }

}  // namespace

int Status(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return kNotReady;
  switch (p->map.kind) {
    case Kind::None: return kNotReady;
    case Kind::File: return FileReady(p->map.path) ? kReady : kNotReady;
    case Kind::Folder: return FolderReady(p->map.path) ? kReady : kNotReady;
    case Kind::Device: {
      int fd = open(p->map.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return kNotReady;
      close(fd);
      return kReady;
    }
    case Kind::Program: return FindProgram(p->map.argv[0]).empty() ? kNotReady : kReady;
    case Kind::Cups: return CupsStatus(*p);
  }
  return kNotReady;
}

bool Connected(int port) {
  PortState* p = StateOf(port);
  return p != nullptr && p->map.kind != Kind::None;
}

std::string NotConnected(int port) {
  if (port < 0 || port >= kPortCount) return "";
  return PortLabel(port) + " is not connected: set " + kSettings[port] + " to a folder, a file or |program";
}

std::string LastFailure(int port) {
  PortState* p = StateOf(port);
  return p == nullptr ? "" : p->failure;
}

bool Write(int port, std::string_view bytes) {
  PortState* p = StateOf(port);
  if (p == nullptr || p->map.kind == Kind::None) {
    if (p != nullptr) p->failure = NotConnected(port);
    dos::RaiseError(dos::kDeviceFault);
    return false;
  }
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(AtProgramEnd);
  }
  if (!p->open && p->pending.empty()) p->failure.clear();
  p->pending.append(bytes);
  if (p->pending.size() < kJobBuffer) return true;
  int error = p->open ? 0 : StartJob(*p);
  int failure = error == 0 ? WriteOut(*p, p->pending) : 0;
  p->pending.clear();
  if (failure == ECANCELED) error = StoppedByClose(*p);
  else if (failure == EPIPE && p->child > 0) error = StoppedReading(*p);  // a program stopped reading
  else if (failure != 0) error = WriteFailed(*p, failure);
  if (error != 0) {
    if (p->open) AbandonJob(*p);
    dos::RaiseError(error);
    return false;
  }
  return true;
}

void EndJob(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return;
  int error = FinishJob(*p);
  if (error != 0) dos::RaiseError(error);
}

void SetJobType(int port, JobType type) {
  PortState* p = StateOf(port);
  if (p != nullptr) p->type = type;
}

void EndAllJobs() {
  for (int port = 0; port < kPortCount; ++port) {
    if (state[port].open || !state[port].pending.empty()) FinishJob(state[port]);
  }
}

void RemoveLeftovers() {
  for (int port = 0; port < kPortCount; ++port) {
    if (state[port].loaded) continue;  // done when it was loaded
    // LPT1's default folder is looked at whether or not CUPS is there, so
    // that the spooler is not asked here.
    bool lptDefault = port == kLpt1 && std::getenv(kSettings[port]) == nullptr;
    RemoveLeftoversOf(lptDefault ? DefaultFolderMapping() : ReadMapping(port));
  }
}

void Reload() {
  EndAllJobs();
  for (PortState& p : state) p = PortState();
  ForgetDestination();
}

}  // namespace ports
