// Run-time error numbers, the ON ERROR handler and local traps.
#include "platform/dos/dos_errors.h"

#include <cerrno>
#include <cstdio>

namespace dos {
namespace {

ErrorHandler handler = nullptr;
ErrorTrap* innermostTrap = nullptr;
FileOperation::Scope pending;  // the file operation under way and the host cause met in it
ErrorCause reporting;          // the cause of the error being handed to the handler

}  // namespace

int ErrorFromErrno(int err) {
  pending.hostErrno = err;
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

const ErrorCause& CurrentErrorCause() { return reporting; }

FileOperation::FileOperation(std::string_view dosName, const char* what) : outer(pending) {
  pending = {dosName, what, 0};
}

FileOperation::~FileOperation() { pending = outer; }

void RaiseError(int code) {
  // A host cause counts for this one error only.
  const FileOperation::Scope cause = pending;
  pending.hostErrno = 0;
  if (innermostTrap != nullptr) {
    if (innermostTrap->code == 0) {
      innermostTrap->code = code;
      innermostTrap->cause = {std::string(cause.dosName), cause.what, cause.hostErrno};
    }
    return;
  }
  if (handler != nullptr) {
    // The handler may leave by a jump to the menu: the cause ends with it too.
    struct Reporting {
      explicit Reporting(const FileOperation::Scope& cause) {
        reporting = {std::string(cause.dosName), cause.what, cause.hostErrno};
      }
      ~Reporting() { reporting = ErrorCause(); }
    } during(cause);
    handler(code);
    return;
  }
  std::fprintf(stderr, "run-time error %d\n", code);
}

ErrorTrap::ErrorTrap() : outer(innermostTrap) { innermostTrap = this; }

ErrorTrap::~ErrorTrap() {
  // Traps live on the stack, so they end in the reverse order of their start.
  if (innermostTrap == this) innermostTrap = outer;
}

}  // namespace dos
