// The waits of a print job: writing into a port that takes its bytes
// slowly, and waiting for a job's program to end or to stop. Each wait is
// cut into short slices with the window served meanwhile; between two of
// them a close asked for is looked at, and it ends the job once its grace
// has passed.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/backend.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/fault_injection.h"
#include "platform/host.h"
#include "platform/printer/printer_port_internal.h"

namespace ports::internal {
namespace {

// A close asked for while a job is written or waited for: the port has
// this long to take the rest, then its program is stopped (SIGTERM, and
// SIGKILL after kStopWait).
constexpr double kCloseGrace = 4.0;
constexpr double kStopWait = 2.0;
// A program that has the whole job but does not end within this is a failed port.
constexpr double kExitWait = 30.0;
// How long one wait lasts before the close is looked at again.
constexpr int kSliceMilliseconds = 50;

// True once a close asked for has waited its grace: the job is to be ended now.
bool CloseDue(PortState& p) {
  if (!host::QuitRequested()) return false;
  double now = Now();
  if (p.closeSeen < 0) p.closeSeen = now;
  return now - p.closeSeen >= kCloseGrace;
}

// One short wait (until `fd` takes bytes, or for the slice), the window
// served meanwhile; the close is looked at between two of them.
void WaitSlice(int fd, short events = POLLOUT) {
  struct pollfd p = {fd, events, 0};
  backend::RunBlocking([&] {
    while (poll(&p, fd >= 0 ? 1 : 0, kSliceMilliseconds) < 0 && errno == EINTR) {
    }
  });
}

// The wait of WaitForProgram until `limit`; `ended` (or -1) becomes
// readable when the program ends.
int WaitForEnd(PortState& p, int ended, double limit) {
  for (;;) {
    int status = 0;
    pid_t reaped = waitpid(p.child, &status, WNOHANG);
    if (reaped > 0 || (reaped < 0 && errno != EINTR)) {
      p.exited = true;
      p.exitStatus = reaped > 0 ? status : 0;  // none to wait for: nothing failed
      return p.exitStatus;
    }
    if (CloseDue(p)) {
      StopProgram(p);
      StoppedByClose(p);
      return -1;
    }
    if (Now() >= limit) {
      StopProgram(p);
      Fail(p, dos::kDeviceIoError, ProgramName(p) + " did not finish within 30 seconds");
      return -1;
    }
    WaitSlice(ended, POLLIN);
  }
}

}  // namespace

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Writes bytes to a job's file, device or pipe. Returns 0, the errno of
// the failure, or ECANCELED when a close ended the job. A reader that has
// gone shows as EPIPE, never as a signal that ends the program.
int WriteOut(PortState& p, const std::string& bytes) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  int failure = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = 0;  // a slow disk or device may keep the write waiting
    backend::RunBlocking([&] { n = write(p.fd, bytes.data() + done, bytes.size() - done); });
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (CloseDue(p)) {
        failure = ECANCELED;
        break;
      }
      // A program that ended will read no more.
      if (p.child > 0 && waitpid(p.child, &p.exitStatus, WNOHANG) == p.child) {
        p.exited = true;
        failure = EPIPE;
        break;
      }
      WaitSlice(p.fd);
    } else {
      failure = n < 0 ? errno : EIO;
      break;
    }
  }
  if (failure == EPIPE) {
    struct timespec zero = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &zero);  // take the pending SIGPIPE
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return failure;
}

// Stops the job's program and all it started: SIGTERM, then SIGKILL.
void StopProgram(PortState& p) {
  if (p.exited) return;
  kill(-p.child, SIGTERM);
  int status = 0;
  double limit = Now() + kStopWait;
  while (waitpid(p.child, &status, WNOHANG) == 0) {
    if (Now() >= limit) {
      kill(-p.child, SIGKILL);
      while (waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    WaitSlice(-1);
  }
  kill(-p.child, SIGKILL);  // anything of its group still there
  p.exited = true;
}

// Waits for the job's program to end: its exit status, or -1 after it was
// stopped (too slow, or a close), with the reason recorded.
int WaitForProgram(PortState& p) {
  if (p.exited) return p.exitStatus;
  double limit = Now() + fault::PortProgramWait(kExitWait);
  // A descriptor that becomes readable when the program ends, so that the
  // wait ends at once (without one, the wait looks again every slice).
  int ended = int(syscall(SYS_pidfd_open, p.child, 0));
  int status = WaitForEnd(p, ended, limit);
  if (ended >= 0) close(ended);
  return status;
}

}  // namespace ports::internal
