// The database lock: flock on "scalepad-lock-DEV-INODE" in the user's private
// folder. A lock belongs to its open descriptor, which survives an exec when
// it is not close-on-exec; its number travels in the environment. The file
// is removed when the holder ends normally; a claimant that finds it gone
// (or replaced) after locking starts again, so that two holders never lock
// two different files of one name.
#include "platform/dos/database_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/loader/state_handoff.h"

namespace database_lock {
namespace {

constexpr const char* kVariable = "SCALEPAD_DATABASE_LOCKS";

struct HeldLock {
  dev_t device;  // the database folder
  ino_t inode;
  int fd;        // the lock file
  std::string path;
  pid_t owner;   // the process whose normal end removes the file: the one that
                 // took the lock, and the programs loaded in its place, never
                 // a child that was handed the lock for a while
};

std::vector<HeldLock> held;
bool adopted = false;
bool cleanupSet = false;

// Where the lock files are, chosen from what every process of the user sees
// alike (not from settings a process may lack, such as $XDG_RUNTIME_DIR in a
// job started by cron): the user's runtime folder /run/user/UID, else
// $TMPDIR/scalepad-UID, else, when another user has taken that name, the
// user's state folder ($XDG_STATE_HOME/scalepad, else ~/.local/state/scalepad).
std::string LockFolder() {
  std::string runtime = "/run/user/" + std::to_string(geteuid());
  if (handoff::PrivateFolder(runtime)) return runtime;
  if (std::string folder = handoff::TemporaryFolder(); !folder.empty()) return folder;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string base = state != nullptr && state[0] == '/' ? state
                     : home != nullptr && home[0] == '/' ? std::string(home) + "/.local/state"
                                                          : "";
  if (base.empty()) return "";
  mkdir(base.c_str(), 0700);
  std::string folder = base + "/scalepad";
  mkdir(folder.c_str(), 0700);
  return handoff::PrivateFolder(folder) ? folder : "";
}

std::string LockPath(const std::string& folder, dev_t device, ino_t inode) {
  char name[96];
  std::snprintf(name, sizeof name, "/scalepad-lock-%llx-%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  return folder + name;
}

void SetCloseOnExec(int fd, bool on) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return;
  fcntl(fd, F_SETFD, on ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC);
}

// The open file is our own plain file and still the one the path names.
bool OurFileAt(int fd, const std::string& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == geteuid() &&
         lstat(path.c_str(), &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void RemoveLockFiles() {
  for (const HeldLock& h : held)
    if (h.owner == getpid()) unlink(h.path.c_str());
}

void Keep(dev_t device, ino_t inode, int fd, const std::string& path, pid_t owner) {
  if (!cleanupSet) std::atexit(RemoveLockFiles);
  cleanupSet = true;
  held.push_back({device, inode, fd, path, owner});
}

// A handed-on lock "FD:DEV:INODE:OWNER" counts only when it is the lock file
// of that folder and its lock is this process's own (the same open file).
void AdoptOne(const std::string& item) {
  unsigned long long fd = 0, device = 0, inode = 0;
  long long owner = 0;
  char extra = 0;
  if (std::sscanf(item.c_str(), "%llu:%llx:%llx:%lld%c", &fd, &device, &inode, &owner, &extra) != 4) return;
  if (fd <= STDERR_FILENO || fd >= 65536) return;
  std::string folder = LockFolder();
  if (folder.empty()) return;
  std::string path = LockPath(folder, dev_t(device), ino_t(inode));
  for (const HeldLock& h : held)
    if (h.fd == int(fd)) return;
  if (!OurFileAt(int(fd), path) || flock(int(fd), LOCK_EX | LOCK_NB) != 0) return;
  SetCloseOnExec(int(fd), true);
  Keep(dev_t(device), ino_t(inode), int(fd), path, pid_t(owner));
}

// Lock files a day old that nobody holds were left by holders that were
// killed: each is removed while this process holds it, so that a claimant
// that opened it meanwhile finds it gone and starts again. At most once an
// hour, so that a claim does not read a full folder every time.
void RemoveStaleLockFiles(const std::string& folder) {
  static bool done = false;
  if (done) return;
  done = true;
  if (!handoff::SweepDue(folder, "lock-swept")) return;
  const time_t cutoff = time(nullptr) - 24 * 60 * 60;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind("scalepad-lock-", 0) != 0) continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime >= cutoff) continue;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && OurFileAt(fd, path)) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// Opens and locks the lock file at `path`.
Answer LockFile(const std::string& path, int& fd) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return Answer::Failed;
    int locked;
    do locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      int error = errno;
      close(fd);
      return error == EWOULDBLOCK ? Answer::TakenByAnother : Answer::Failed;
    }
    if (OurFileAt(fd, path)) return Answer::Held;
    close(fd);  // removed by the holder that just ended, or not ours: again
  }
  return Answer::Failed;
}

}  // namespace

Answer Claim(std::string_view dosFolder) {
  AdoptHandedOn();
  drives::Located at = drives::Locate(dosFolder);
  bool folder = at.where.error == 0 && at.where.exists && at.where.isDirectory;
  struct stat st = at.entry;  // the folder itself, not followed
  drives::Release(at);
  if (!folder) return Answer::Failed;
  // A second flock of this process on a new descriptor would conflict with
  // its own first one: a folder already held is simply confirmed.
  for (const HeldLock& h : held)
    if (h.device == st.st_dev && h.inode == st.st_ino) return Answer::Held;
  std::string place = LockFolder();
  if (place.empty()) return Answer::Failed;
  RemoveStaleLockFiles(place);
  std::string path = LockPath(place, st.st_dev, st.st_ino);
  int fd = -1;
  Answer answer = LockFile(path, fd);
  if (answer == Answer::Held) Keep(st.st_dev, st.st_ino, fd, path, getpid());
  return answer;
}

void AdoptHandedOn() {
  if (adopted) return;
  adopted = true;
  const char* setting = std::getenv(kVariable);
  std::string list = setting ? setting : "";
  unsetenv(kVariable);
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    AdoptOne(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma == std::string::npos ? list.size() : comma + 1;
  }
}

void HandOn() {
  AdoptHandedOn();
  std::string list;
  for (const HeldLock& h : held) {
    SetCloseOnExec(h.fd, false);
    char item[96];
    std::snprintf(item, sizeof item, "%d:%llx:%llx:%lld", h.fd, static_cast<unsigned long long>(h.device),
                  static_cast<unsigned long long>(h.inode), static_cast<long long>(h.owner));
    if (!list.empty()) list += ',';
    list += item;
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
