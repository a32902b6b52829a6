// The folder lock: flock on a descriptor of the folder itself, so that the
// key is the real folder (however its path is spelt) and no file of ours
// lands in the user's folder. A lock belongs to its open descriptor, which
// survives an exec when it is not close-on-exec; its number travels in the
// environment.
#include "platform/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kVariable = "SCALEPAD_DATABASE_LOCKS";

struct HeldLock {
  dev_t device;
  ino_t inode;
  int fd;
};

std::vector<HeldLock> held;
bool adopted = false;

void SetCloseOnExec(int fd, bool on) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return;
  fcntl(fd, F_SETFD, on ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC);
}

// A descriptor handed on counts only when it is a folder whose lock this
// process can hold: that is the case for the very descriptor that held it.
void AdoptOne(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (const HeldLock& h : held)
    if (h.fd == fd) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return;
  SetCloseOnExec(fd, true);
  held.push_back({st.st_dev, st.st_ino, fd});
}

}  // namespace

DatabaseLock LockDatabaseFolder(const std::string& hostFolder) {
  database_lock::AdoptHandedOn();
  int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DatabaseLock::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return DatabaseLock::Failed;
  }
  // A second flock of this process on a new descriptor would conflict with
  // its own first one: a folder already held is simply confirmed.
  for (const HeldLock& h : held) {
    if (h.device == st.st_dev && h.inode == st.st_ino) {
      close(fd);
      return DatabaseLock::Held;
    }
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? DatabaseLock::TakenByAnother : DatabaseLock::Failed;
  }
  held.push_back({st.st_dev, st.st_ino, fd});
  return DatabaseLock::Held;
}

namespace database_lock {

void AdoptHandedOn() {
  if (adopted) return;
  adopted = true;
  const char* setting = std::getenv(kVariable);
  std::string list = setting ? setting : "";
  unsetenv(kVariable);
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? list.size() : comma + 1;
    char* end = nullptr;
    long fd = std::strtol(item.c_str(), &end, 10);
    if (!item.empty() && *end == '\0' && fd > STDERR_FILENO && fd < 65536) AdoptOne(static_cast<int>(fd));
  }
}

void HandOn() {
  AdoptHandedOn();
  std::string list;
  for (const HeldLock& h : held) {
    SetCloseOnExec(h.fd, false);
    if (!list.empty()) list += ',';
    list += std::to_string(h.fd);
  }
  if (list.empty())
    unsetenv(kVariable);
  else
    setenv(kVariable, list.c_str(), 1);
}

void KeepPrivate() {
  for (const HeldLock& h : held) SetCloseOnExec(h.fd, true);
  unsetenv(kVariable);
}

}  // namespace database_lock
