// The window of the SDL2 backend: opened at the first frame that is shown,
// drawn through the window surface (no GL context), and only where the
// picture changed.
//
// A frame is presented only while the display is on and something visible
// changed, so a screen composed with the display off never shows half drawn.
// While the display stays off and the program waits for input, the window
// goes dark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/backend_select.h"
#include "platform/sdl_internal.h"
#include "platform/window_icon.h"

namespace backend::sdl {

Sdl state;

namespace {

constexpr double kBlinkHalfPeriod = 0.267;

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

// The lightest path SDL offers: the window's own surface through the X
// shared-memory framebuffer, no screen-saver inhibition, no input method
// and no audio until a bell rings. Settings the user made stand.
void ChooseLightPath() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The class the desktop entries name (StartupWMClass).
  setenv("SDL_VIDEO_X11_WMCLASS", "scalepad", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "scalepad", 0);
}

// SDL reaches for the D-Bus session as its video starts, for services this
// program does not use (input methods, the screen saver); with no session
// bus that means starting one. It is shown no bus; the setting is restored
// at once, for the programs this one starts.
int InitVideoWithoutBus() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string saved = bus ? bus : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  int result = SDL_Init(SDL_INIT_VIDEO);
  if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return result;
}

void SetIcon() {
  std::vector<std::uint32_t> pixels = icon::Pixels(icon::kWindowSize);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon::kWindowSize, icon::kWindowSize,
                                                            32, icon::kWindowSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return;
  SDL_SetWindowIcon(state.window, picture);
  SDL_FreeSurface(picture);
}

// The smallest rectangle of the frame that differs from what the window
// shows; false when nothing does.
bool ChangedArea(int height, SDL_Rect& area) {
  int top = -1, bottom = -1, left = vga::kWidth, right = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* now = state.frame.data() + y * vga::kWidth;
    const std::uint32_t* was = state.shown.data() + y * vga::kWidth;
    if (std::equal(now, now + vga::kWidth, was)) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0, r = vga::kWidth - 1;
    while (now[l] == was[l]) ++l;
    while (now[r] == was[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (top < 0) return false;
  area = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

// Copies a rectangle of the frame into the window surface, scaled.
void Draw(SDL_Surface* surface, const SDL_Rect& area) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(state.frame.data(), vga::kWidth, vga::kHeight, 32,
                                                           vga::kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  SDL_Rect from = area;
  SDL_Rect to{area.x * state.scale, area.y * state.scale, area.w * state.scale, area.h * state.scale};
  if (state.scale == 1) SDL_BlitSurface(source, &from, surface, &to);
  else SDL_BlitScaled(source, &from, surface, &to);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(state.window, &to, 1);
}

void Present(bool blinkOn) {
  int height = vga::RenderFrame(state.frame, blinkOn);
  if (height <= 0 || height > vga::kHeight) height = vga::kHeight;
  if (height != state.frameHeight) {
    state.frameHeight = height;
    SDL_SetWindowSize(state.window, vga::kWidth * state.scale, height * state.scale);
    state.repaint = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (!surface) return;
  if (surface != state.surface) state.repaint = true;  // a new surface holds nothing yet
  state.surface = surface;
  SDL_Rect area{0, 0, vga::kWidth, height};
  if (state.repaint || ChangedArea(height, area)) Draw(surface, area);
  std::copy(state.frame.begin(), state.frame.begin() + height * vga::kWidth, state.shown.begin());
  state.repaint = false;
}

}  // namespace

double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Starts SDL's video. A display that is named but does not answer yet (an
// X server still starting, as at log-in, or busy) is asked again for a few
// seconds before the program settles for having no window.
bool StartVideo() {
  ChooseLightPath();
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool displayNamed = (x && *x) || (wayland && *wayland);
  for (int attempt = 1;; ++attempt) {
    std::string why;
    if (InitVideoWithoutBus() != 0) {
      why = SDL_GetError();
    } else {
      // A driver that shows nothing is no display, unless asked for by name.
      std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      if ((driver != "offscreen" && driver != "dummy") || std::getenv("SDL_VIDEODRIVER")) {
        state.videoReady = true;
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

bool OpenWindow() {
  state.scale = ChooseScale();
  int x = state.havePosition ? state.windowX : SDL_WINDOWPOS_CENTERED;
  int y = state.havePosition ? state.windowY : SDL_WINDOWPOS_CENTERED;
  state.frameHeight = vga::RenderFrame(state.frame, true);
  if (state.frameHeight <= 0 || state.frameHeight > vga::kHeight) state.frameHeight = vga::kHeight;
  state.window = SDL_CreateWindow("SCALEPAD", x, y, vga::kWidth * state.scale, state.frameHeight * state.scale, SDL_WINDOW_HIDDEN);
  if (!state.window) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    state.wanted = false;
    return false;
  }
  SetIcon();
  SDL_ShowCursor(state.pointerShown ? SDL_ENABLE : SDL_DISABLE);
  SDL_ShowWindow(state.window);
  SDL_StartTextInput();
  state.surface = nullptr;
  state.presentedChange = ~0ull;
  state.presentedDark = false;
  state.repaint = true;
  return true;
}

// Where the window frame is: the next window (of this program or the one
// loaded in its place) opens there. The window manager places the frame,
// not the picture, at the position asked for.
void RememberPosition() {
  if (!state.window) return;
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(state.window, &x, &y);
  if (SDL_GetWindowBordersSize(state.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  state.windowX = x - left;
  state.windowY = y - top;
  state.havePosition = true;
}

void CloseWindow() {
  if (!state.window) return;
  RememberPosition();
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  state.surface = nullptr;
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quitRequested = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          state.repaint = true;
        if (e.window.event == SDL_WINDOWEVENT_ENTER) state.ownPointer = false;
        break;
      case SDL_KEYDOWN: {
        std::string key = KeyString(e.key.keysym);
        if (!key.empty()) state.keys.push_back(key);
        break;
      }
      case SDL_TEXTINPUT: {
        if (SDL_GetModState() & (KMOD_ALT | KMOD_CTRL)) break;
        for (const char* c = e.text.text; *c; ++c)
          if (*c >= 32 && *c <= 126) state.keys.emplace_back(1, *c);
        break;
      }
      case SDL_MOUSEMOTION: state.ownPointer = false; break;
      case SDL_MOUSEBUTTONDOWN:
        state.buttonLatch |= ButtonBits(SDL_BUTTON(e.button.button));
        break;
      default: break;
    }
  }
}

double NextBlinkChange() {
  if (vga::CurrentMode() != vga::Mode::Text80x25) return 1e9;
  double phase = std::fmod(Monotonic(), kBlinkHalfPeriod);
  return kBlinkHalfPeriod - phase;
}

// Shows what changed; opens the window at the first frame that is shown.
void Refresh() {
  if (!state.wanted) return;
  double now = Monotonic();
  state.refreshed = now;
  bool blinkOn = std::fmod(now, 2 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
  bool blinkMoved = vga::CurrentMode() == vga::Mode::Text80x25 && blinkOn != state.presentedBlink;
  std::uint64_t change = vga::ChangeCount();
  bool goDark = state.emptyPolls > 0 && now - state.waitingSince >= kDarkAfterSeconds;
  if (!state.window && quitRequested) return;  // a program that is closing opens no window
  if (vga::DisplayEnabled()) {
    if (!state.window && !OpenWindow()) return;
    if (change != state.presentedChange || blinkMoved || state.repaint) {
      Present(blinkOn);
      state.presentedChange = change;
      state.presentedBlink = blinkOn;
      state.presentedDark = false;
    }
  } else if ((goDark && !state.presentedDark) || (state.window && state.repaint)) {
    if (!state.window && !OpenWindow()) return;
    Present(blinkOn);  // the frame is black while the display is off
    state.presentedDark = true;
    state.presentedChange = ~0ull;
  }
}

}  // namespace backend::sdl
