// Run-time error numbers, the ON ERROR handler and local traps.
#include "platform/dos_errors.h"

#include <cerrno>
#include <cstdio>

namespace dos {
namespace {

ErrorHandler handler = nullptr;
ErrorTrap* innermostTrap = nullptr;

}  // namespace

int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return kPermissionDenied;
    case ENXIO:  // a medium, device or share that is not there now
    case ENOMEDIUM:
    case EMEDIUMTYPE:
    case ENODEV:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
    case ENOTCONN: return kDiskNotReady;
    case EIO: return kDiskMediaError;
    case EEXIST: return kFileAlreadyExists;
    case EXDEV: return kRenameAcrossDisks;
    case EBADF: return kBadFileNameOrNumber;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EISDIR:
    case ELOOP:
    case ENOTEMPTY:
    case EBUSY: return kPathFileAccessError;
    case ENOMEM: return kOutOfMemory;
    default: return kDeviceIoError;
  }
}

void SetErrorHandler(ErrorHandler h) { handler = h; }

void RaiseError(int code) {
  if (innermostTrap != nullptr) {
    // Later errors under the same trap are dropped: if 53 is raised and then 52, code stays 53 and
    // the caller sees the root cause.
    if (innermostTrap->code == 0) innermostTrap->code = code;
    return;
  }
  if (handler != nullptr) {
    handler(code);
    return;
  }
  // With neither trap nor handler the number is only printed, and the failing operation still
  // returns to its caller.
  std::fprintf(stderr, "run-time error %d\n", code);
}

// The initialiser saves the enclosing trap before the body overwrites innermostTrap, so nested
// traps form a chain.
ErrorTrap::ErrorTrap() : outer(innermostTrap) { innermostTrap = this; }

ErrorTrap::~ErrorTrap() {
  // Traps live on the stack, so they end in the reverse order of their start.
  if (innermostTrap == this) innermostTrap = outer;
}

}  // namespace dos
