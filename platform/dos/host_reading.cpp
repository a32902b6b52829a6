/*
 * Opens a host file, reads it piece by piece into the caller's buffer and closes it, with the
 * handle kept in the caller's ReadingFile between calls.
 */
#include "platform/dos/host_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostfile {

bool OpenForReading(const std::string& path, ReadingFile& file, std::string& why) {
  // O_NONBLOCK: opening a FIFO must not hang; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? "is a symbolic link" : std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "is not a regular file";
    return false;
  }
  // Set only once the checks have passed, so a refused file leaves `file` unchanged.
  file.fd = fd;
  return true;
}

// A piece may be shorter than `size` before the end; only 0 means the end.
long ReadPiece(ReadingFile& file, char* buffer, std::size_t size, std::string& why) {
  for (;;) {
    ssize_t n = read(file.fd, buffer, size);
    if (n >= 0) return long(n);
    if (errno == EINTR) continue;
    why = std::string("cannot be read: ") + std::strerror(errno);
    return -1;
  }
}

// Resetting to -1 makes a second call do nothing.
void CloseReading(ReadingFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

}  // namespace hostfile
