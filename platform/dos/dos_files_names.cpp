// KILL, NAME and the atomic replacement of one file by another.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_synced.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"

namespace dos {
namespace {

bool Fail(int code) {
  RaiseError(code);
  return false;
}

// Locates an existing plain file; error 53 when it is missing, 75 when the
// name is a directory, a link or another kind of entry.
int ExistingFile(std::string_view dosPath, drives::Located& at) {
  at = drives::Locate(dosPath);
  const drives::Resolved& where = at.where;
  if (where.error != 0) return where.error;
  if (where.parts.empty()) return kBadFileName;
  if (!where.exists) return kFileNotFound;
  if (!S_ISREG(at.entry.st_mode)) return kPathFileAccessError;
  return 0;
}

// Locates a name to be written over or made: 0, or the error that refuses it.
// An existing file the user may not write (its mode, owner or an immutable
// flag) is write protected, as DOS says of a read-only file.
int TargetFile(std::string_view dosPath, drives::Located& at) {
  at = drives::Locate(dosPath);
  const drives::Resolved& where = at.where;
  if (where.error != 0) return where.error;
  if (where.parts.empty()) return kPathFileAccessError;
  if (!where.exists) return 0;
  if (!S_ISREG(at.entry.st_mode)) return kPathFileAccessError;
  int fd = openat(at.folder, at.leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // ENXIO from a plain file is a medium that is not there, not an odd file.
    int error = errno;
    bool odd = error == ELOOP || (error == ENXIO && drives::NowOddEntry(at));
    return odd ? kPathFileAccessError : ErrorFromErrno(error);
  }
  close(fd);
  return 0;
}

// The new file takes the permissions of the one it replaces, so that a
// private database stays private across a save.
void KeepMode(const drives::Located& source, const drives::Located& target) {
  if (!target.where.exists) return;
  int fd = openat(source.folder, source.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != (target.entry.st_mode & 0777))
    fchmod(fd, target.entry.st_mode & 0777);
  close(fd);
}

bool SyncEntry(int folder, const std::string& leaf) {
  int fd = openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool SyncFolder(int folder) {
  return fsync(folder) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
}

// Releases both, then reports the error (if any); true when there was none.
bool Finish(int error, drives::Located& a, drives::Located& b) {
  drives::Release(a);
  drives::Release(b);
  return error == 0 || Fail(error);
}

}  // namespace

bool Delete(std::string_view dosPath) {
  FileOperation operation(dosPath, "delete");
  drives::Located at, none;
  int error = ExistingFile(dosPath, at);
  if (error == 0) error = fault::BeforeDiskChange("delete", dosPath);
  if (error == 0 && unlinkat(at.folder, at.leaf.c_str(), 0) != 0) error = ErrorFromErrno(errno);
  return Finish(error, at, none);
}

bool Replace(std::string_view from, std::string_view to, bool durable) {
  FileOperation operation(to, "replace");
  drives::Located source, target;
  int error = ExistingFile(from, source);
  if (error == 0) {
    error = TargetFile(to, target);
    if (error == 0 && target.where.drive != source.where.drive) error = kRenameAcrossDisks;
  }
  if (error == 0) error = fault::BeforeDiskChange("replace", from);
  if (error == 0) KeepMode(source, target);
  // The new contents reach the disk before the name points at them (a file
  // that Commit forced there and that is unchanged since is there already).
  if (error == 0 && durable && !StillSynced(source.entry) && !SyncEntry(source.folder, source.leaf))
    error = ErrorFromErrno(errno);
  if (error == 0 &&
      renameat(source.folder, source.leaf.c_str(), target.folder, target.leaf.c_str()) != 0)
    error = ErrorFromErrno(errno);
  if (error == 0 && durable && !SyncFolder(target.folder)) error = ErrorFromErrno(errno);
  return Finish(error, source, target);
}

bool Link(std::string_view existing, std::string_view newName) {
  FileOperation operation(newName, "link");
  drives::Located source, target;
  int error = ExistingFile(existing, source);
  if (error == 0) {
    target = drives::Locate(newName);
    error = target.where.error;
    if (error == 0 && target.where.parts.empty()) error = kBadFileName;
    if (error == 0 && target.where.drive != source.where.drive) error = kRenameAcrossDisks;
    if (error == 0 && target.where.exists) error = kFileAlreadyExists;
  }
  if (error == 0) error = fault::BeforeDiskChange("link", existing);
  if (error == 0 && linkat(source.folder, source.leaf.c_str(), target.folder, target.leaf.c_str(), 0) != 0) {
    bool noLinks = errno == EPERM || errno == EMLINK || errno == ENOTSUP || errno == EOPNOTSUPP;
    error = noLinks ? kAdvancedFeatureUnavailable : ErrorFromErrno(errno);
  }
  return Finish(error, source, target);
}

}  // namespace dos
