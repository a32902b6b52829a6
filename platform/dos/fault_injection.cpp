// Failing or stopping the N-th disk-changing operation on request.
#include "platform/dos/fault_injection.h"

#ifdef SCALEPAD_FAULT_INJECTION

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/dos/drives.h"

namespace fault {
namespace {

// Holds the settings Load read from the environment, plus two running counters, count and
// opensMatched. A failAt or crashAt of 0 matches no operation, because the first one counted is
// number 1.
struct Settings {
  bool loaded = false;
  long failAt = 0;
  int failCode = 61;
  // Tells an explicit 61 from the default 61, so that BeforeDiskChange knows whether the code
  // outranks the errno setting.
  bool codeGiven = false;
  int failErrno = 0;  // the host cause the failure stands for, 0 for none
  long crashAt = 0;
  std::string log;
  int openErrno = 0;
  std::string openName;  // upper-cased
  long openAfter = 0;
  long opensMatched = 0;
  long count = 0;
};

Settings settings;

// Gives 0 for an unset, zero or negative value and for trailing characters: "12" gives 12, while
// "12x" and "-3" give 0.
long Number(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  return (end != value && *end == '\0' && n > 0) ? n : 0;
}

// The errno named by SCALEPAD_FAULT_ERRNO, 0 for none or an unknown name.
int HostCause(const char* name) {
  const struct {
    std::string_view name;
    int value;
  } known[] = {{"EROFS", EROFS}, {"EACCES", EACCES}, {"EPERM", EPERM},
               {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}};
  if (name == nullptr) return 0;
  for (const auto& cause : known)
    if (cause.name == name) return cause.value;
  return 0;
}

// Later changes to the environment go unseen until Reload clears the loaded flag.
void Load() {
  if (settings.loaded) return;
  settings.loaded = true;
  settings.failAt = Number("SCALEPAD_FAULT_AT");
  long code = Number("SCALEPAD_FAULT_CODE");
  // With a code outside this list failCode stays 61 and codeGiven false, so a failErrno then
  // decides the error.
  if (code == 61 || code == 70 || code == 71 || code == 72 || code == 73) {
    settings.failCode = int(code);
    settings.codeGiven = true;
  }
  settings.failErrno = HostCause(std::getenv("SCALEPAD_FAULT_ERRNO"));
  settings.crashAt = Number("SCALEPAD_CRASH_AT");
  const char* log = std::getenv("SCALEPAD_FAULT_LOG");
  settings.log = log != nullptr ? log : "";
  settings.openErrno = int(Number("SCALEPAD_FAULT_OPEN_ERRNO"));
  const char* openName = std::getenv("SCALEPAD_FAULT_OPEN_NAME");
  settings.openName = drives::UpperName(openName != nullptr ? openName : "");
  settings.openAfter = Number("SCALEPAD_FAULT_OPEN_AFTER");
}

// The log is opened and closed for each line, so nothing waits in a process buffer when _exit
// follows. A log that cannot be opened is passed over without affecting the operation.
void Log(long n, std::string_view what, std::string_view name) {
  if (settings.log.empty()) return;
  std::string line = std::to_string(n) + " " + std::string(what) + " " + std::string(name) + "\n";
  int fd = open(settings.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

}  // namespace

int BeforeDiskChange(std::string_view what, std::string_view name) {
  Load();
  long n = ++settings.count;
  // Logged before the checks below, so the operation that is stopped or failed has its line too.
  Log(n, what, name);
  if (settings.crashAt == n) _exit(99);
  if (settings.failAt != n) return 0;
  if (settings.failErrno != 0) {
    // The host's cause goes with the error, as a real failure's would.
    int mapped = dos::ErrorFromErrno(settings.failErrno);
    return settings.codeGiven ? settings.failCode : mapped;
  }
  return settings.failCode;
}

int OpenErrno(std::string_view name) {
  Load();
  if (settings.openErrno == 0 || settings.openName.empty()) return 0;
  std::string upper = drives::UpperName(name);
  const std::string& end = settings.openName;
  // Compares the ends only: LOG.DAT matches C:\DATA\log.dat. The size test comes first because the
  // subtraction would wrap for a shorter name.
  bool match = upper.size() >= end.size() && upper.compare(upper.size() - end.size(), end.size(), end) == 0;
  // The counter moves only on a match. With openAfter 2, the first two matching opens return 0 and
  // the third and later ones fail.
  if (!match || ++settings.opensMatched <= settings.openAfter) return 0;
  return settings.openErrno;
}

double PortProgramWait(double usual) {
  const char* setting = std::getenv("SCALEPAD_FAULT_PORT_WAIT");
  if (setting == nullptr || *setting == '\0') return usual;
  char* end = nullptr;
  double seconds = std::strtod(setting, &end);
  return *end == '\0' && seconds > 0 ? seconds : usual;
}

long OperationCount() {
  Load();
  return settings.count;
}

// A negative count is ignored. After setting 7, the next BeforeDiskChange is operation 8.
void SetOperationCount(long count) {
  Load();
  if (count >= 0) settings.count = count;
}

// Also drops opensMatched, so the openAfter allowance starts over.
void Reload() { settings = Settings(); }

}  // namespace fault

#endif
