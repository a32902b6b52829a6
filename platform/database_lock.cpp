#include "platform/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

DatabaseLock LockDatabaseFolder(const std::string& hostFolder) {
  int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DatabaseLock::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool taken = errno == EWOULDBLOCK;
    close(fd);
    return taken ? DatabaseLock::TakenByAnother : DatabaseLock::Failed;
  }
  // The descriptor stays open: the lock lasts until the process ends.
  return DatabaseLock::Held;
}
