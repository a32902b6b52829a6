// Run-time errors, as the program's language reports them: every failing
// platform operation turns its cause into one of these numbers and hands it
// to the installed error handler (ON ERROR), or to a local trap.
#pragma once

#include <string>
#include <string_view>

namespace dos {

enum ErrorCode {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,  // also a write-protected disk
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAdvancedFeatureUnavailable = 73,  // no hard links on the file system
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Maps a host errno to the error number above. It also keeps `err` as the
// host cause of the next error raised during the file operation under way.
int ErrorFromErrno(int err);

// What the file layer knew of the error being reported: the DOS name the
// failing operation worked on and what it did ("" when it named no file),
// and the host's cause (an errno value, 0 when the host gave none).
struct ErrorCause {
  std::string dosName;
  std::string what;  // "open", "read", "write", "replace", "link", "delete", "mkdir"
  int hostErrno = 0;
};
// The cause of the error being reported: valid while the handler runs.
const ErrorCause& CurrentErrorCause();

// While one lives, errors raised are about the file `dosName` and the step
// `what` (words as in ErrorCause). It only refers to the name (no copy: it
// sits in every record read), so the name must outlive it.
struct FileOperation {
  FileOperation(std::string_view dosName, const char* what);
  ~FileOperation();
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;
  struct Scope {
    std::string_view dosName;
    const char* what = "";
    int hostErrno = 0;
  } outer;
};

// The program's ON ERROR handler. It is called with the error number when an
// operation fails and no trap is active. If it returns, execution resumes
// after the failing operation, which reports failure to its caller (RESUME
// NEXT); to leave instead it calls control::EndProgram or control::JumpToMenu.
using ErrorHandler = void (*)(int code);
void SetErrorHandler(ErrorHandler handler);

// Reports an error: to the innermost active trap if there is one, else to
// the handler. Platform operations call it; program code may too (for
// example a division by zero it detects itself).
void RaiseError(int code);

// A local error trap, for the few routines that handle their own errors:
// while it lives, errors are recorded here instead of reaching the handler.
//   dos::ErrorTrap trap;
//   dos::Open(...);
//   if (trap.code != 0) ...
struct ErrorTrap {
  ErrorTrap();
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  int code = 0;  // the first error seen, 0 for none
  ErrorCause cause;  // what the file layer knew of that error
  ErrorTrap* outer = nullptr;
};

}  // namespace dos
