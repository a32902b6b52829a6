/*
 * Turns a window's place into one line of text and back, and keeps that line in a per-user state
 * file. Load passes what it read through FromText, which accepts a line only as a whole, so a
 * missing, oversized or damaged file ends as an unknown place. Save goes the other way through
 * Text and refuses an unknown place, so the file kept earlier survives. Both get their path from
 * FilePath, where an empty result means there is nowhere to keep it.
 */
#include "platform/backends/sdl/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace windowstate {
namespace {

constexpr int kLargest = 100000;  // no desktop is larger; anything past it is a damaged file
// Ample for the line Text writes, which is at most 84 characters even with the longest int values.
constexpr long kMaxFileBytes = 256;

// Makes one level only, so the parent must exist already.
bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string Text(const Place& place) {
  char line[128];
  std::snprintf(line, sizeof line, "place %d %d size %d %d maximized %d fullscreen %d\n", place.x, place.y,
                place.width, place.height, place.maximized ? 1 : 0, place.fullscreen ? 1 : 0);
  return line;
}

Place FromText(const std::string& text) {
  Place p;
  int maximized = 0, fullscreen = 0, used = 0;
  if (std::sscanf(text.c_str(), "place %d %d size %d %d maximized %d fullscreen %d%n", &p.x, &p.y, &p.width,
                  &p.height, &maximized, &fullscreen, &used) != 6)
    return {};
  // The %n count is not part of sscanf's result of 6. It marks where parsing stopped, so
  // "fullscreen 1x" is refused while a trailing newline passes.
  if (text.find_first_not_of(" \n", static_cast<std::size_t>(used)) != std::string::npos) return {};
  bool sane = p.x > -kLargest && p.x < kLargest && p.y > -kLargest && p.y < kLargest && p.width > 0 &&
              p.width < kLargest && p.height > 0 && p.height < kLargest && (maximized == 0 || maximized == 1) &&
              (fullscreen == 0 || fullscreen == 1);
  if (!sane) return {};
  p.maximized = maximized == 1;
  p.fullscreen = fullscreen == 1;
  p.known = true;
  return p;
}

std::string FilePath() {
  // A relative path is passed over as if unset, and HOME is tried next.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/scalepad/window";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/state/scalepad/window";
  return "";
}

Place Load() {
  std::string path = FilePath();
  if (path.empty()) return {};
  // O_NONBLOCK keeps a FIFO at this path from stalling the open; fstat then checks the very file
  // that was opened.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat info{};
  std::string text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes) {
    text.resize(static_cast<std::size_t>(info.st_size));
    ssize_t got = read(fd, text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  close(fd);
  return FromText(text);
}

bool Save(const Place& place) {
  std::string path = FilePath();
  if (path.empty() || !place.known) return false;
  // The folders on the way: $XDG_STATE_HOME (or ~/.local/state), then ours.
  std::string folder = path.substr(0, path.rfind('/'));
  std::string parent = folder.substr(0, folder.rfind('/'));
  // For ~/.local/state/scalepad this makes ~/.local. Its result can be ignored, since making the
  // parent fails if it is missing.
  if (std::getenv("XDG_STATE_HOME") == nullptr || *std::getenv("XDG_STATE_HOME") != '/')
    MakeFolder(parent.substr(0, parent.rfind('/')));
  if (!MakeFolder(parent) || !MakeFolder(folder)) return false;
  // A name of its own, so two windows closing at once never share a file.
  std::string temporary = path + ".XXXXXX";
  // Fills in the X's in place, so temporary then holds the real name for rename and unlink.
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  std::string text = Text(place);
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The call stands before "&& ok" so that sync and close run even after a failed write.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace windowstate
