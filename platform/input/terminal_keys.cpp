#include "platform/input/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/control.h"

namespace terminal_keys {
namespace {

struct Terminal {
  bool raw = false;  // set to single keys without echo; `saved` is how it was
  termios saved{};
  bool restoreRegistered = false;
  int stdinEnded = 0;  // empty reads after the input ended
};

Terminal terminal;

void RestoreAtExit() { Restore(); }

}  // namespace

void Restore() {
  if (terminal.raw) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
  terminal.raw = false;
}

bool Next(std::string& key) {
  if (!terminal.raw && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &terminal.saved) == 0) {
    termios raw = terminal.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      terminal.raw = true;
      if (!terminal.restoreRegistered) std::atexit(RestoreAtExit);
      terminal.restoreRegistered = true;
    }
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char c = 0;
  ssize_t n = read(STDIN_FILENO, &c, 1);
  if (n == 1) {
    key = c == '\n' ? std::string("\r") : c == 127 ? std::string("\b") : std::string(1, c);
    return true;
  }
  if (n == 0 || !(p.revents & POLLIN)) {
    // No more input can come: answer once with Enter, then end the program.
    if (terminal.stdinEnded++ == 0) {
      key = "\r";
      return true;
    }
    control::EndProgram(0);
  }
  return false;
}

void Wait(int milliseconds) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  poll(&p, 1, milliseconds);
}

}  // namespace terminal_keys
