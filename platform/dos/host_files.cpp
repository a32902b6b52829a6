/*
 * Loads a whole host file into memory, replaces one through a temporary file beside it, and offers
 * two small folder helpers. Reading and writing report failure as false with a phrase in `why`,
 * worded to follow the file's name; no DOS error is raised here. A replacement clears leftovers,
 * checks the target, fills and syncs the temporary, renames it and then syncs the folder. Until
 * the rename the old content stays untouched under its name. Nothing is kept between calls.
 */
#include "platform/dos/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostfile {
namespace {

// "a.txt" gives ".", "/a" gives "/" and "/x/y" gives "/x".
std::string Folder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads errno, so it must run before another call can change it, or after the caller has put the
// value back.
bool Fail(std::string& why, const std::string& what) {
  why = what + ": " + std::strerror(errno);
  return false;
}

// One write may take only part of the bytes, so the loop goes on from `done`. A write that takes
// nothing counts as failure, else the loop might not end.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

std::string Leaf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary files an interrupted write of `path` left beside it
// (path.part-XXXXXX, regular files of this user) are removed.
void RemoveLeftovers(const std::string& path) {
  // For "out.csv" this is "out.csv.part-"; the six further characters asked for below are those
  // mkstemp fills in.
  const std::string prefix = Leaf(path) + ".part-";
  int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // On success the stream owns `dir` and closedir closes it; only a failed fdopendir leaves it to
  // be closed by hand.
  DIR* entries = fdopendir(dir);
  if (entries == nullptr) {
    close(dir);
    return;
  }
  while (dirent* e = readdir(entries)) {
    std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlinkat(dir, name.c_str(), 0);
  }
  closedir(entries);
}

// The mode a new file gets from the user's umask.
mode_t NewFileMode() {
  // The mask can be read only by setting another, so it is put back at once. A mask of 022 gives
  // mode 0644.
  mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReadRegular(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why) {
  // O_NONBLOCK: opening a FIFO must not hang; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) {
      why = "is a symbolic link";
      return false;
    }
    return Fail(why, "cannot be opened");
  }
  // Asks the open handle, not the path, so the file checked is the file read.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "is not a regular file";
    return false;
  }
  if (std::size_t(st.st_size) > maxBytes) {
    close(fd);
    why = "is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, which Fail still needs.
      int err = errno;
      close(fd);
      errno = err;
      return Fail(why, "cannot be read");
    }
    if (n == 0) break;
    bytes.append(buffer, std::size_t(n));
    // Checked again because the file can grow after fstat gave its size.
    if (bytes.size() > maxBytes) {
      close(fd);
      why = "is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
      return false;
    }
  }
  close(fd);
  return true;
}

bool WriteReplacing(const std::string& path, const std::string& bytes, std::string& why) {
  RemoveLeftovers(path);
  struct stat st {};
  // A file replaced keeps its mode (and owner where that may be kept); a new
  // one follows the umask.
  bool replacing = false;
  if (lstat(path.c_str(), &st) == 0) {
    replacing = true;
    if (S_ISLNK(st.st_mode)) {
      why = "is a symbolic link";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      why = "is not a regular file";
      return false;
    }
  } else if (errno != ENOENT) {
    return Fail(why, "cannot be reached");
  }
  std::string temporary = path + ".part-XXXXXX";
  // mkstemp writes the chosen name into `temporary` itself. The file lies in the target's folder
  // because rename cannot cross file systems.
  int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail(why, "cannot be written in its folder");
  if (replacing) {
    // The owner is set before the mode, since a change of owner can clear the set-user and
    // set-group bits.
    int owned = fchown(fd, st.st_uid, st.st_gid);  // where not allowed, the new file is ours
    (void)owned;
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, NewFileMode());
  }
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  int err = errno;
  // close stands first so that the handle is released even when writing failed.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    errno = err;
    return Fail(why, "cannot be written");
  }
  // The rename itself reaches the disk with the folder.
  int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened or synced does not
  // turn the result into a failure.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

// Compares device and inode of both folders, so "./x" and a linked folder count as the same. The
// last component of `path` need not exist.
bool InFolder(const std::string& path, const std::string& folder) {
  struct stat a {}, b {};
  return stat(Folder(path).c_str(), &a) == 0 && stat(folder.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace hostfile
