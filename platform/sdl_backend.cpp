// The SDL2 backend: one window showing the adapter's frame, scaled by a
// whole factor; the host keyboard, mouse and clock.
//
// A frame is presented only while the display is on and something visible
// changed, so a screen composed with the display off never shows half drawn.
// While the display stays off and the program waits for input, the window
// goes dark. Before a window is open (the host-terminal mode) keys come from
// the terminal.
#include <SDL.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend_select.h"
#include "platform/control.h"
#include "platform/handoff.h"
#include "platform/vga.h"

namespace backend {
namespace {

// Empty polls in a row after which a poll waits for the next host event,
// and how long it waits at most.
constexpr int kBusyPolls = 3;
constexpr int kWaitMilliseconds = 4;
// Empty polls with the display off before the window is shown dark.
constexpr int kDarkAfterPolls = 12;
constexpr double kBlinkHalfPeriod = 0.267;

struct Sdl {
  bool videoReady = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int scale = 1;
  int frameHeight = vga::kHeight;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::uint64_t presentedChange = ~0ull;
  bool presentedDark = false;
  bool presentedBlink = true;
  bool repaint = false;
  std::deque<std::string> keys;
  int emptyPolls = 0;
  int buttonLatch = 0;  // buttons pressed since the last read
  bool pointerShown = false;
  bool mouse = true;
  bool havePosition = false;
  int windowX = 0, windowY = 0;
  // The terminal, while no window is open.
  bool terminalRaw = false;
  termios savedTerminal{};
  int stdinEnded = 0;
};

Sdl s;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

void RestoreTerminal() {
  if (s.terminalRaw) tcsetattr(STDIN_FILENO, TCSANOW, &s.savedTerminal);
  s.terminalRaw = false;
}

// One key from the terminal, without waiting: single key presses, no echo.
bool TerminalKey(std::string& key) {
  if (!s.terminalRaw && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &s.savedTerminal) == 0) {
    termios raw = s.savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      s.terminalRaw = true;
      static bool registered = false;
      if (!registered) std::atexit(RestoreTerminal);
      registered = true;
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
    if (s.stdinEnded++ == 0) {
      key = "\r";
      return true;
    }
    control::EndProgram(0);
  }
  return false;
}

std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The DOS key string of a key press that is not plain text.
std::string KeyString(const SDL_Keysym& k) {
  bool alt = (k.mod & KMOD_ALT) != 0;
  if (alt && k.sym >= SDLK_a && k.sym <= SDLK_z) {
    static const unsigned char kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return Extended(kScan[k.sym - SDLK_a]);
  }
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "\r";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_HOME: return Extended(71);
    case SDLK_UP: return Extended(72);
    case SDLK_PAGEUP: return Extended(73);
    case SDLK_LEFT: return Extended(75);
    case SDLK_RIGHT: return Extended(77);
    case SDLK_END: return Extended(79);
    case SDLK_DOWN: return Extended(80);
    case SDLK_PAGEDOWN: return Extended(81);
    case SDLK_INSERT: return Extended(82);
    case SDLK_DELETE: return Extended(83);
    default: break;
  }
  if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return Extended(59 + (k.sym - SDLK_F1));
  return "";
}

int ButtonBits(Uint32 state) {
  return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
         ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quitRequested = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          s.repaint = true;
        break;
      case SDL_KEYDOWN: {
        std::string key = KeyString(e.key.keysym);
        if (!key.empty()) s.keys.push_back(key);
        break;
      }
      case SDL_TEXTINPUT: {
        if (SDL_GetModState() & (KMOD_ALT | KMOD_CTRL)) break;
        for (const char* c = e.text.text; *c; ++c)
          if (*c >= 32 && *c <= 126) s.keys.emplace_back(1, *c);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        s.buttonLatch |= ButtonBits(SDL_BUTTON(e.button.button));
        break;
      default: break;
    }
  }
}

void Present(bool blinkOn) {
  int height = vga::RenderFrame(s.pixels, blinkOn);
  if (height <= 0 || height > vga::kHeight) height = vga::kHeight;
  if (height != s.frameHeight) {
    s.frameHeight = height;
    SDL_SetWindowSize(s.window, vga::kWidth * s.scale, height * s.scale);
  }
  SDL_Rect area{0, 0, vga::kWidth, height};
  SDL_UpdateTexture(s.texture, &area, s.pixels.data(), vga::kWidth * 4);
  SDL_RenderClear(s.renderer);
  SDL_Rect target{0, 0, vga::kWidth * s.scale, height * s.scale};
  SDL_RenderCopy(s.renderer, s.texture, &area, &target);
  SDL_RenderPresent(s.renderer);
  s.repaint = false;
}

// Shows what changed. `waiting`: the program polls for input and got nothing.
void Refresh() {
  if (!s.window) return;
  bool blinkOn = std::fmod(Monotonic(), 2 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
  bool blinkMoved = vga::CurrentMode() == vga::Mode::Text80x25 && blinkOn != s.presentedBlink;
  std::uint64_t change = vga::ChangeCount();
  if (vga::DisplayEnabled()) {
    if (change != s.presentedChange || blinkMoved || s.repaint) {
      Present(blinkOn);
      s.presentedChange = change;
      s.presentedBlink = blinkOn;
      s.presentedDark = false;
    }
  } else if ((s.emptyPolls >= kDarkAfterPolls && !s.presentedDark) || s.repaint) {
    Present(blinkOn);  // the frame is black while the display is off
    s.presentedDark = true;
    s.presentedChange = ~0ull;
  }
}

void Start() {
  s.keys.clear();
  s.emptyPolls = 0;
  const char* mouse = std::getenv("SCALEPAD_MOUSE");
  s.mouse = !(mouse && std::string(mouse) == "none");
}

void Shutdown() {
  if (s.window) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(s.window, &x, &y);
    s.windowX = x;
    s.windowY = y;
    s.havePosition = true;
  }
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  if (s.videoReady) SDL_Quit();
  s.videoReady = false;
  RestoreTerminal();
}

int ChooseScale() {
  if (const char* setting = std::getenv("SCALEPAD_SCALE"); setting && *setting) {
    char* end = nullptr;
    long n = std::strtol(setting, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 16) return static_cast<int>(n);
    std::fprintf(stderr, "SCALEPAD_SCALE=%s is not a whole number 1..16; ignored\n", setting);
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / vga::kWidth, usable.h / vga::kHeight));
}

// Starts SDL's video. A display that is named but does not answer yet (an
// X server still starting, as at log-in, or busy) is asked again for a few
// seconds before the program settles for having no window.
bool StartVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool displayNamed = (x && *x) || (wayland && *wayland);
  for (int attempt = 1;; ++attempt) {
    std::string why;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
    } else {
      // A driver that shows nothing is no display, unless asked for by name.
      std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      if ((driver != "offscreen" && driver != "dummy") || std::getenv("SDL_VIDEODRIVER")) {
        s.videoReady = true;
        return true;
      }
      SDL_Quit();
      why = "no display to show it on";
    }
    if (!displayNamed || attempt == 15) {
      std::fprintf(stderr, "no window: %s\n", why.c_str());
      return false;
    }
    SDL_Delay(200);
  }
}

bool OpenDisplay() {
  if (s.window) return true;
  if (!s.videoReady && !StartVideo()) return false;
  RestoreTerminal();
  s.scale = ChooseScale();
  int x = s.havePosition ? s.windowX : SDL_WINDOWPOS_CENTERED;
  int y = s.havePosition ? s.windowY : SDL_WINDOWPOS_CENTERED;
  s.frameHeight = vga::kHeight;
  s.window = SDL_CreateWindow("SCALEPAD", x, y, vga::kWidth * s.scale, vga::kHeight * s.scale, 0);
  if (s.window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (s.renderer)
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  vga::kWidth, vga::kHeight);
  if (!s.texture) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    Shutdown();
    return false;
  }
  SDL_ShowCursor(s.pointerShown ? SDL_ENABLE : SDL_DISABLE);
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderPresent(s.renderer);
  s.presentedChange = ~0ull;
  s.presentedDark = true;
  return true;
}

bool NextKey(std::string& key) {
  if (s.window) {
    Pump();
    Refresh();
  } else if (s.keys.empty() && TerminalKey(key)) {
    s.emptyPolls = 0;
    return true;
  }
  if (s.keys.empty()) return false;
  key = s.keys.front();
  s.keys.pop_front();
  s.emptyPolls = 0;
  return true;
}

void Idle() {
  ++s.emptyPolls;
  if (s.window) Refresh();
  if (s.emptyPolls <= kBusyPolls) return;
  if (s.window) {
    SDL_WaitEventTimeout(nullptr, kWaitMilliseconds);
  } else {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, kWaitMilliseconds);
  }
}

void PointerVisible(bool visible) {
  s.pointerShown = visible;
  if (s.window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Pointer(int& x, int& y) {
  x = y = 0;
  if (!s.window) return;
  Pump();
  SDL_GetMouseState(&x, &y);
  x /= s.scale;
  y /= s.scale;
}

void MovePointer(int x, int y) {
  if (s.window) SDL_WarpMouseInWindow(s.window, x * s.scale + s.scale / 2, y * s.scale + s.scale / 2);
}

int Buttons() {
  if (!s.window) return 0;
  Pump();
  Refresh();
  int buttons = ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | s.buttonLatch;
  s.buttonLatch = 0;
  return buttons;
}

bool MousePresent() { return s.mouse; }

double Seconds() { return Now(); }

void Pause(double seconds) {
  double end = Monotonic() + seconds;
  while (true) {
    if (s.window) {
      Pump();
      Refresh();
    }
    double left = end - Monotonic();
    if (left <= 0) break;
    int ms = static_cast<int>(std::min(left * 1000.0, 10.0)) + 1;
    if (s.window) SDL_WaitEventTimeout(nullptr, ms);
    else SDL_Delay(static_cast<Uint32>(ms));
  }
}

void Beep() {}

std::string SaveState() {
  std::string out;
  int x = s.windowX, y = s.windowY;
  bool have = s.havePosition;
  if (s.window) {
    SDL_GetWindowPosition(s.window, &x, &y);
    have = true;
  }
  handoff::PutNumber(out, have ? 1 : 0);
  handoff::PutNumber(out, x);
  handoff::PutNumber(out, y);
  return out;
}

void LoadState(const std::string& state) {
  std::string_view in = state;
  double have = 0, x = 0, y = 0;
  if (!handoff::GetNumber(in, have) || !handoff::GetNumber(in, x) || !handoff::GetNumber(in, y)) return;
  s.havePosition = have != 0 && std::abs(x) < 100000 && std::abs(y) < 100000;
  s.windowX = static_cast<int>(x);
  s.windowY = static_cast<int>(y);
}

const Ops kOps = {"sdl", Start, Shutdown, OpenDisplay, NextKey, Idle, PointerVisible,
                  Pointer, MovePointer, Buttons, MousePresent, Seconds, Pause, Beep,
                  SaveState, LoadState};

}  // namespace

const Ops& SdlOps() { return kOps; }

}  // namespace backend
