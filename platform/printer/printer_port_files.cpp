// The files of the printer ports: folders made and checked, job files
// created under a name of their own and placed whole, the rule for shared
// folders, and the removal of what killed jobs left.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/printer/printer_port_internal.h"

namespace ports::internal {
namespace {

// A leftover of a job that was killed: "NAME.part<pid>-<n>" of a process
// that is gone, with NAME starting with `prefix`.
bool Leftover(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return false;
  size_t at = name.rfind(".part");
  if (at == std::string::npos) return false;
  const char* digits = name.c_str() + at + 5;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || pid <= 0) return false;
  const char* sequence = end + 1;
  std::strtol(sequence, &end, 10);
  if (end == sequence || *end != '\0') return false;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A job file of an earlier version that was made before anything was
// written into it: "SCALEPAD-YYYY-MM-DD-HHMMSS-N.ext" with no bytes.
bool EmptyJobFile(const std::string& name, const struct stat& st) {
  if (st.st_size != 0 || time(nullptr) - st.st_mtime < 60) return false;
  if (name.size() < 29 || name.rfind("SCALEPAD-", 0) != 0) return false;
  for (size_t i = 9; i < 26; ++i) {
    bool digit = name[i] >= '0' && name[i] <= '9';
    if ((i == 13 || i == 16 || i == 19) ? name[i] != '-' : !digit) return false;
  }
  return name[26] == '-';
}

}  // namespace

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder that users other than this one may write into: a shared folder
// such as /tmp (a group counts unless it is the user's own group).
bool OthersMayWrite(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != getegid());
}

// The user's own plain file: a regular file of this user with one name.
bool OwnRegularFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

// A file port in a shared folder is written only over the user's own file:
// another user may have made the name first, as a file or a link.
// Returns why the port is refused, "" when it is not.
std::string SharedFolderRefusal(const std::string& path) {
  if (!OthersMayWrite(Parent(path))) return "";
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && OwnRegularFile(st)) return "";
  return path + " is in a folder that other users can write to and is not a file of yours: "
                "create it yourself first, or use a folder of your own";
}

// Removes what killed jobs left in a folder: their partial files, and
// (in a folder port) the empty job files of an earlier version. Only the
// user's own regular files are touched.
void RemoveLeftoversIn(const std::string& dir, const std::string& prefix, bool jobFolder) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    struct stat st;
    if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !OwnRegularFile(st)) continue;
    if (Leftover(name, prefix) || (jobFolder && EmptyJobFile(name, st))) unlinkat(dirfd(d), name.c_str(), 0);
  }
  closedir(d);
}

bool WritableFolder(const std::string& dir) {
  struct statvfs fs;
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0 &&
         statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) == 0;
}

// A folder that is there to take files, or that can be made: the nearest
// part of its path that exists is a writable folder.
bool FolderReady(const std::string& dir) {
  std::string at = dir;
  struct stat st;
  while (lstat(at.c_str(), &st) != 0) {
    if (errno != ENOENT || at == "/") return false;
    at = Parent(at);
  }
  return WritableFolder(at);
}

bool MakeFolders(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (dir != "/" && !MakeFolders(Parent(dir))) return false;
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

// Creates a new file that nothing else names yet (mode 0666 less the
// umask); a link or file of the same name is never opened, the next
// number is tried instead.
int CreateNew(const std::string& stem, const std::string& extension, std::string& made) {
  for (int sequence = 1; sequence <= 999; ++sequence) {
    std::string path = stem + std::to_string(sequence) + extension;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      made = path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Gives a finished job file the first free name "STEM<n>EXT"; a name that
// exists (a file or a link) is never replaced.
int PlaceJobFile(const std::string& from, const std::string& stem, const std::string& extension,
                 std::string& placed) {
  for (int sequence = 1; sequence <= 999; ++sequence) {
    std::string path = stem + std::to_string(sequence) + extension;
    int moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a second name, then the first one removed.
      moved = link(from.c_str(), path.c_str());
      if (moved == 0) unlink(from.c_str());
    }
    if (moved == 0) {
      placed = path;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// "SCALEPAD-2026-12-22-201503": a job file's name up to its number.
std::string JobFileName(const std::string& dir) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return dir + "/SCALEPAD-" + stamp;
}

}  // namespace ports::internal
