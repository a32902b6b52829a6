// The window of the SDL2 backend: opened at the first frame that is shown,
// drawn through the window surface (no GL context), and only where the
// picture changed.
//
// A frame is presented only while the display is on and something visible
// changed, so a screen composed with the display off never shows half drawn.
// While the display stays off and the program waits for input, the window
// goes dark.
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/backend_select.h"
#include "platform/backends/sdl/sdl_internal.h"
#include "platform/backends/sdl/window_icon.h"
#include "platform/backends/sdl/window_state.h"
#include "platform/video/vga.h"

namespace backend::sdl {
namespace {

constexpr int kVisiblePlaneBytes = vga::kBytesPerLine * vga::kHeight;

// What the graphics frame the window shows was drawn from.
struct Source {
  bool known = false;
  std::array<std::uint32_t, 16> colours{};
  std::vector<std::uint8_t> planes = std::vector<std::uint8_t>(4 * kVisiblePlaneBytes);
};

// The window and what it shows.
struct Window {
  bool videoReady = false;
  bool wanted = false;  // a mode was set: the window opens at the first frame shown
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window surface last drawn into
  int frameHeight = vga::kHeight;
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(vga::kWidth * vga::kHeight);
  Source source;  // of `shown`
  std::uint64_t presentedChange = ~0ull;
  bool presentedDark = false;
  bool presentedBlink = true;
  bool repaint = false;
  double refreshed = 0;  // monotonic time of the last look at what changed
  // The pointer as the program wants it, and as the window has it.
  bool pointerWanted = false, pointerApplied = false;
  // Where the window is and how large; from the program that loaded this
  // one, else from the last run.
  windowstate::Place place;
  bool placeHandedOver = false;
};

Window state;

constexpr double kBlinkHalfPeriod = 0.267;
// The smallest the window may be made: half the frame's size.
constexpr int kSmallestWidth = vga::kWidth / 2, kSmallestHeight = vga::kHeight / 2;

// The setting SCALEPAD_SCALE, 1..16; 0 when it is not set (or not readable).
int ScaleSetting() {
  const char* setting = std::getenv("SCALEPAD_SCALE");
  if (!setting || !*setting) return 0;
  char* end = nullptr;
  long n = std::strtol(setting, &end, 10);
  if (*end == '\0' && n >= 1 && n <= 16) return static_cast<int>(n);
  std::fprintf(stderr, "SCALEPAD_SCALE=%s is not a whole number 1..16; ignored\n", setting);
  return 0;
}

// How much larger than at 96 dpi the desktop draws (Xft.dpi / 96 on X11, as
// the desktop's own programs read it; 1 where none is set). A scale asked
// for by SCALEPAD_SCALE gives the same size on the screen as at 96 dpi.
// Wayland needs none: there the compositor scales the window itself.
double DesktopScale() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) != "x11") return 1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  double scale = 1;
  if (const char* dpi = XGetDefault(display, "Xft", "dpi")) {
    double value = std::strtod(dpi, nullptr);
    if (value >= 48 && value <= 960) scale = value / 96;
  }
  XCloseDisplay(display);
  return scale;
}

// Room the window manager's title bar and edges take beside the inside.
constexpr int kFrameAllowance = 32;

// The first window's inside: as large as the desktop's work area allows, by
// a whole factor where one of 2 or more fits, else by the largest factor
// that fits (about 1.5 on a 1366x768 screen).
void FirstSize(int& width, int& height) {
  SDL_Rect usable{0, 0, vga::kWidth, vga::kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, vga::kWidth, vga::kHeight};
  const int room = usable.h - kFrameAllowance;  // the inside's height that fits
  int whole = std::min(usable.w / vga::kWidth, room / vga::kHeight);
  double factor = whole >= 2 ? whole
                             : std::max(1.0, std::min(static_cast<double>(usable.w) / vga::kWidth,
                                                      static_cast<double>(room) / vga::kHeight));
  width = static_cast<int>(vga::kWidth * factor);
  height = static_cast<int>(vga::kHeight * factor);
}

// A place kept from before, trimmed to what the desktop can show now: a
// window larger than the desktop is made to fit, and one that would open
// off every display opens centred.
windowstate::Place Trimmed(windowstate::Place place) {
  SDL_Rect all{0, 0, 0, 0};
  bool onDisplay = false;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(d, &bounds) != 0) continue;
    SDL_UnionRect(&all, &bounds, &all);
    SDL_Rect window{place.x, place.y, std::max(place.width, 1), std::max(place.height, 1)}, seen{};
    if (SDL_IntersectRect(&window, &bounds, &seen) && seen.w >= 64 && seen.h >= 32) onDisplay = true;
  }
  if (all.w > 0) {
    place.width = std::min(place.width, all.w);
    place.height = std::min(place.height, all.h);
  }
  place.width = std::max(place.width, kSmallestWidth);
  place.height = std::max(place.height, kSmallestHeight);
  if (!onDisplay) place.x = place.y = SDL_WINDOWPOS_CENTERED;
  return place;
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

bool DrawnFromPlanes() { return vga::CurrentMode() == vga::Mode::Graphics640 && vga::DisplayEnabled(); }

// Notes what scan lines [first, end) of the graphics frame just shown
// were drawn from.
void KeepSource(int first, int end) {
  state.source.known = DrawnFromPlanes();
  if (!state.source.known) return;
  state.source.colours = vga::AttributeColours();
  for (int plane = 0; plane < 4; ++plane)
    std::memcpy(state.source.planes.data() + plane * kVisiblePlaneBytes + first * vga::kBytesPerLine,
                vga::Plane(plane).data() + first * vga::kBytesPerLine,
                static_cast<std::size_t>(end - first) * vga::kBytesPerLine);
}

// Widens [left, right] to the first and last element in which two rows
// differ; false (and nothing widened) when they are equal.
template <typename T>
bool WidenToChange(const T* now, const T* was, int length, int& left, int& right) {
  if (std::memcmp(now, was, static_cast<std::size_t>(length) * sizeof *now) == 0) return false;
  int l = 0, r = length - 1;
  while (now[l] == was[l]) ++l;
  while (now[r] == was[r]) --r;
  left = std::min(left, l);
  right = std::max(right, r);
  return true;
}

// In the graphics mode, with the colours of the frame shown, the part that
// changed is found from the planes (an eighth of the pixels' bytes to
// compare) and only its scan lines are rendered, into the frame shown.
// False when the planes cannot tell (another mode, the display off, other
// colours, nothing shown yet).
bool PlanesChanged(bool& changed, SDL_Rect& area) {
  changed = false;
  if (!state.source.known || !DrawnFromPlanes() || state.frameHeight != vga::kHeight ||
      state.source.colours != vga::AttributeColours())
    return false;
  int top = -1, bottom = -1, left = vga::kBytesPerLine, right = -1;  // right and left in bytes
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      const std::uint8_t* now = vga::Plane(plane).data() + y * vga::kBytesPerLine;
      const std::uint8_t* was = state.source.planes.data() + plane * kVisiblePlaneBytes + y * vga::kBytesPerLine;
      if (!WidenToChange(now, was, vga::kBytesPerLine, left, right)) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return true;
  changed = true;
  area = {left * 8, top, (right - left + 1) * 8, bottom - top + 1};
  return vga::RenderGraphicsRows(state.shown, top, bottom + 1);
}

// The smallest rectangle of the frame that differs from what the window
// shows; false when nothing does.
bool ChangedArea(int height, SDL_Rect& area) {
  int top = -1, bottom = -1, left = vga::kWidth, right = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* now = state.frame.data() + y * vga::kWidth;
    const std::uint32_t* was = state.shown.data() + y * vga::kWidth;
    if (!WidenToChange(now, was, vga::kWidth, left, right)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return false;
  area = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

// The pointer shown or hidden as the program last asked, once the frame
// it drew is on the screen (programs hide it while they draw).
void ApplyPointer() {
  if (state.pointerWanted == state.pointerApplied) return;
  SDL_ShowCursor(state.pointerWanted ? SDL_ENABLE : SDL_DISABLE);
  state.pointerApplied = state.pointerWanted;
}

// Draws what changed into the window. A key's effect is usually a few
// scan lines of the graphics mode: only those are rendered and compared.
void Present(bool blinkOn) {
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (!surface) return;
  if (surface != state.surface) state.repaint = true;  // a new surface holds nothing yet
  state.surface = surface;
  SDL_Rect area{};
  bool changed = false;
  if (!state.repaint && PictureFits(surface->w, surface->h) && PlanesChanged(changed, area)) {
    if (SDL_Rect drawn{}; changed && DrawPicture(surface, state.shown.data(), area, drawn)) {
      SDL_UpdateWindowSurfaceRects(state.window, &drawn, 1);
    }
    if (changed) KeepSource(area.y, area.y + area.h);
    return;
  }
  int height = vga::RenderFrame(state.frame, blinkOn);
  if (height <= 0 || height > vga::kHeight) height = vga::kHeight;
  // The window keeps its size when the mode changes; the picture takes the new shape.
  if (height != state.frameHeight || state.repaint || !PictureFits(surface->w, surface->h)) {
    state.frameHeight = height;
    FitPicture(surface->w, surface->h, height);
    state.repaint = true;
  }
  area = {0, 0, vga::kWidth, height};
  if (state.repaint) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect drawn{};
    DrawPicture(surface, state.frame.data(), area, drawn);
    SDL_UpdateWindowSurface(state.window);
  } else if (SDL_Rect drawn{}; ChangedArea(height, area) && DrawPicture(surface, state.frame.data(), area, drawn)) {
    SDL_UpdateWindowSurfaceRects(state.window, &drawn, 1);
  }
  // What the window shows is the frame now; the old rows are drawn over at the next render.
  state.frame.swap(state.shown);
  state.repaint = false;
  KeepSource(0, vga::kHeight);
}

// The window's place as the desktop has it now. Its size and position are
// taken only while it is neither maximised nor fullscreen, so that leaving
// those states brings back the window as the user left it.
void TakePlace() {
  Uint32 flags = SDL_GetWindowFlags(state.window);
  state.place.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  state.place.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  if (state.place.fullscreen || state.place.maximized) return;
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(state.window, &x, &y);
  SDL_GetWindowSize(state.window, &state.place.width, &state.place.height);
  if (SDL_GetWindowBordersSize(state.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  state.place.x = x - left;
  state.place.y = y - top;
  state.place.known = true;
}

// SDL centres the window's inside; the window manager's title bar and
// edges come around it, so the whole frame may pass the work area's edge.
// Once the window is shown and its frame is known, the frame is centred
// in the work area instead.
void CentreFrame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_PumpEvents();  // the window manager's frame extents arrive as a property change
  if (SDL_GetWindowBordersSize(state.window, &top, &left, &bottom, &right) != 0 || top + bottom + left + right == 0)
    return;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(state.window)), &usable) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(state.window, &width, &height);
  const int x = usable.x + std::max(0, (usable.w - (width + left + right)) / 2) + left;
  const int y = usable.y + std::max(0, (usable.h - (height + top + bottom)) / 2) + top;
  SDL_SetWindowPosition(state.window, x, y);
}

bool OpenWindow() {
  windowstate::Place place = state.place;
  int scale = ScaleSetting();
  if (!state.placeHandedOver) {
    // A scale asked for sets the size; the place of the last run does the rest.
    place = windowstate::Load();
    if (scale > 0) {
      const double desktop = DesktopScale();
      place.width = static_cast<int>(std::lround(vga::kWidth * scale * desktop));
      place.height = static_cast<int>(std::lround(vga::kHeight * scale * desktop));
      place.maximized = place.fullscreen = false;
      if (!place.known) place.x = place.y = SDL_WINDOWPOS_CENTERED;
      place.known = true;
    }
  }
  if (!place.known) {
    FirstSize(place.width, place.height);
    place.x = place.y = SDL_WINDOWPOS_CENTERED;
  } else {
    place = Trimmed(place);
  }
  state.frameHeight = vga::RenderFrame(state.frame, true);
  if (state.frameHeight <= 0 || state.frameHeight > vga::kHeight) state.frameHeight = vga::kHeight;
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (place.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  state.window = SDL_CreateWindow("SCALEPAD", place.x, place.y, place.width, place.height, flags);
  if (!state.window) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    state.wanted = false;
    return false;
  }
  SDL_SetWindowMinimumSize(state.window, kSmallestWidth, kSmallestHeight);
  SetIcon();
  SDL_ShowCursor(state.pointerWanted ? SDL_ENABLE : SDL_DISABLE);
  state.pointerApplied = state.pointerWanted;
  SDL_ShowWindow(state.window);
  if (place.x == SDL_WINDOWPOS_CENTERED) CentreFrame();
  SDL_StartTextInput();
  state.place = place;
  state.place.known = true;
  state.surface = nullptr;
  state.presentedChange = ~0ull;
  state.presentedDark = false;
  state.repaint = true;
  return true;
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
  if (state.videoReady) return true;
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

void StopVideo() {
  CloseWindow();
  state.wanted = false;
  if (state.videoReady) SDL_Quit();
  state.videoReady = false;
}

bool WantWindow() {
  if (state.wanted) return true;
  if (!StartVideo()) return false;
  state.wanted = true;
  state.presentedChange = ~0ull;
  return true;
}

bool WindowWanted() { return state.wanted; }
bool WindowOpen() { return state.window != nullptr; }

windowstate::Place CurrentPlace() {
  if (state.window) TakePlace();
  return state.place;
}

void HandOverPlace(const windowstate::Place& place) {
  state.place = place;
  state.placeHandedOver = true;
}

void CloseWindow() {
  if (!state.window) return;
  TakePlace();
  windowstate::Save(state.place);
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  state.surface = nullptr;
}

void ToggleFullscreen() {
  if (!state.window) return;
  bool full = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) TakePlace();  // the size to come back to
  SDL_SetWindowFullscreen(state.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  state.repaint = true;
}

void Repaint() { state.repaint = true; }

void NotePlace() {
  if (state.window) TakePlace();
}

void PointerShown(bool shown) { state.pointerWanted = shown; }

double NextBlinkChange() {
  if (vga::CurrentMode() != vga::Mode::Text80x25) return 1e9;
  double phase = std::fmod(Monotonic(), kBlinkHalfPeriod);
  return kBlinkHalfPeriod - phase;
}

double SinceRefresh() { return Monotonic() - state.refreshed; }

bool DarkPending() { return state.wanted && !vga::DisplayEnabled() && !state.presentedDark; }

const std::uint32_t* ShownFrame(int& height) {
  height = state.frameHeight;
  return state.shown.data();
}

void Refresh() {
  if (!state.wanted) return;
  double now = Monotonic();
  state.refreshed = now;
  bool blinkOn = std::fmod(now, 2 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
  bool blinkMoved = vga::CurrentMode() == vga::Mode::Text80x25 && blinkOn != state.presentedBlink;
  std::uint64_t change = vga::ChangeCount();
  double since = 0;
  bool goDark = Waiting(since) && now - since >= kDarkAfterSeconds;
  if (!state.window && backend::quitRequested) return;  // a program that is closing opens no window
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
  if (state.window) ApplyPointer();
}

}  // namespace backend::sdl
