#include "tests/support/snapshot_hold.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

// Everything a writer puts into the FIFO, up to its close. The FIFO is
// opened without waiting, so a writer that never comes ends in the time-out.
bool ReadFifo(const std::string& path, int timeoutSeconds, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool ended = false, failed = false;
  char buffer[4096];
  while (!ended && !failed) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
    // Linux reports the hang-up only once a writer has come and gone; an
    // empty read before that is a FIFO that has no writer yet.
    if (n == 0 && (p.revents & POLLHUP)) ended = true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) failed = true;
  }
  close(fd);
  return ended;
}

}  // namespace

void MakeHold(const std::string& folder, const std::string& name) {
  for (const char* extension : {".png", ".txt"}) {
    std::string path = folder + "/" + name + extension;
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path);
  }
}

bool AwaitHold(const std::string& folder, const std::string& name, int timeoutSeconds) {
  std::string picture;
  return ReadFifo(folder + "/" + name + ".png", timeoutSeconds, picture) && !picture.empty();
}

std::string ReleaseHold(const std::string& folder, const std::string& name) {
  std::string text;
  ReadFifo(folder + "/" + name + ".txt", 60, text);
  return text;
}

}  // namespace testing_support
