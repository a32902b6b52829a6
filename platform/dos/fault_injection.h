// Test hooks of the file layer: every operation that changes the disk
// passes through BeforeDiskChange, which can make it fail or stop the
// process just before it, so that a test can show that an interrupted or
// failing run never loses data. Compiled in only with
// SCALEPAD_FAULT_INJECTION; the settings are test settings:
//   SCALEPAD_FAULT_AT=N      the N-th such operation fails ...
//   SCALEPAD_FAULT_CODE=C    ... with error C (61, 70, 71, 72, or 73: no links; default 61)
//   SCALEPAD_FAULT_ERRNO=E   ... as the host would fail it with errno E (EROFS,
//                            EACCES, EPERM, ENOSPC, EDQUOT or EIO): the error
//                            is E's unless SCALEPAD_FAULT_CODE says otherwise
//   SCALEPAD_CRASH_AT=N      the process ends with _exit(99) just before the N-th
//   SCALEPAD_FAULT_LOG=file  one line per operation is appended: "N what name"
//   SCALEPAD_FAULT_OPEN_ERRNO=E and SCALEPAD_FAULT_OPEN_NAME=NAME
//                            the host open of a file whose DOS name ends in NAME
//                            (any case) fails with errno E, as a medium might ...
//   SCALEPAD_FAULT_OPEN_AFTER=K  ... once K such opens have gone ahead
//   SCALEPAD_FAULT_PORT_WAIT=S   a printer port's program that has the whole
//                            job gets S seconds to end, not the usual limit
#pragma once

#include <string_view>

namespace fault {

#ifdef SCALEPAD_FAULT_INJECTION
// Counts one disk-changing operation (`what`: "open", "write", "put",
// "commit", "replace", "link", "delete", "mkdir"; `name` the DOS
// name).
// Returns 0 when it may go ahead, else the error number it must fail with.
int BeforeDiskChange(std::string_view what, std::string_view name);
// The operations counted so far; carried to a program loaded in place so
// that the count runs on across the program change.
long OperationCount();
void SetOperationCount(long count);
// The errno the host open of this DOS name is to fail with, or 0.
int OpenErrno(std::string_view name);
// How long a port's program may take to end after it has the whole job:
// `usual`, or the test's setting.
double PortProgramWait(double usual);
// Reads the settings again and restarts the count (for tests).
void Reload();
#else
inline double PortProgramWait(double usual) { return usual; }
inline int OpenErrno(std::string_view) { return 0; }
inline int BeforeDiskChange(std::string_view, std::string_view) { return 0; }
inline long OperationCount() { return 0; }
inline void SetOperationCount(long) {}
inline void Reload() {}
#endif

}  // namespace fault
