// KILL, NAME and the atomic replacement of one file by another.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"

namespace dos {
namespace {

// Raises the error and yields false, so a caller can end with `error == 0 || Fail(error)`; the
// right side runs only for a non-zero code.
bool Fail(int code) {
  RaiseError(code);
  return false;
}

// Resolves an existing file (not a directory); error 53 when it is missing.
int ExistingFile(std::string_view dosPath, drives::Resolved& where) {
  where = drives::Resolve(dosPath);
  // The resolver's own refusal comes first, since the other fields matter only for a name it
  // accepted.
  if (where.error != 0) return where.error;
  // A drive's root has no components, so it is refused here as a name and not below as a
  // directory.
  if (where.parts.empty()) return kBadFileName;
  if (!where.exists) return kFileNotFound;
  if (where.isDirectory) return kPathFileAccessError;
  return 0;
}

std::string Parent(const std::string& host) {
  size_t slash = host.rfind('/');
  // "/a/b" gives "/a"; "/b" and a path without a slash give "/".
  return slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
}

bool SyncPath(const std::string& host, int flags) {
  int fd = open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
  close(fd);
  return ok;
}

}  // namespace

// Each step runs only while `error` is still 0, so the fault hook is asked only about an existing
// file, just before the unlink.
bool Delete(std::string_view dosPath) {
  drives::Resolved where;
  int error = ExistingFile(dosPath, where);
  if (error == 0) error = fault::BeforeDiskChange("delete", dosPath);
  if (error == 0 && unlink(where.host.c_str()) != 0) error = ErrorFromErrno(errno);
  return error == 0 || Fail(error);
}

bool Rename(std::string_view from, std::string_view to) {
  drives::Resolved source, target;
  int error = ExistingFile(from, source);
  if (error == 0) {
    target = drives::Resolve(to);
    error = target.error;
    if (error == 0 && target.parts.empty()) error = kBadFileName;
    // Drives are compared by letter, so a move between two drives is refused even when both lie on
    // one host file system.
    if (error == 0 && target.drive != source.drive) error = kRenameAcrossDisks;
    // The source itself counts as an existing target, so renaming a file to its own name fails
    // here.
    if (error == 0 && target.exists) error = kFileAlreadyExists;
  }
  if (error == 0) error = fault::BeforeDiskChange("rename", from);
  if (error == 0) {
    // link + unlink never replaces an existing target, even in a race.
    if (link(source.host.c_str(), target.host.c_str()) == 0) {
      // Between the two calls the file has both names, so an interruption leaves it reachable.
      if (unlink(source.host.c_str()) != 0) error = ErrorFromErrno(errno);
    } else if (errno == EEXIST) {
      // The target appeared after Resolve had reported it missing.
      error = kFileAlreadyExists;
    } else if (errno == EPERM || errno == EMLINK || errno == ENOTSUP || errno == EOPNOTSUPP) {
      // A file system without hard links.
      if (rename(source.host.c_str(), target.host.c_str()) != 0) error = ErrorFromErrno(errno);
    } else {
      error = ErrorFromErrno(errno);
    }
  }
  return error == 0 || Fail(error);
}

bool Replace(std::string_view from, std::string_view to) {
  drives::Resolved source, target;
  int error = ExistingFile(from, source);
  if (error == 0) {
    target = drives::Resolve(to);
    error = target.error;
    // Unlike in Rename, an existing target file is welcome; only a root or a directory is refused.
    if (error == 0 && (target.parts.empty() || target.isDirectory)) error = kPathFileAccessError;
    if (error == 0 && target.drive != source.drive) error = kRenameAcrossDisks;
  }
  if (error == 0) error = fault::BeforeDiskChange("replace", from);
  if (error == 0) {
    // The new contents reach the disk before the name points at them.
    if (!SyncPath(source.host, O_RDONLY)) error = ErrorFromErrno(errno);
  }
  if (error == 0 && rename(source.host.c_str(), target.host.c_str()) != 0)
    error = ErrorFromErrno(errno);
  // The rename is an entry in the target's folder, so that folder is synced too. A failure here is
  // reported although the new file is already in place.
  if (error == 0 && !SyncPath(Parent(target.host), O_RDONLY | O_DIRECTORY))
    error = ErrorFromErrno(errno);
  return error == 0 || Fail(error);
}

}  // namespace dos
