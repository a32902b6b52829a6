// The tests' own X client, over Xlib.
#include "tests/support/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <functional>

namespace testing_support {
namespace {

// Xlib's default handler prints the error and ends the process. With this one a bad window id only
// makes the call concerned return zero, so a window that closes at the wrong moment fails one
// request and not the whole test program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Window WindowId(const std::string& id) { return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10)); }

// A client message of `type` about the window, its four data words made on
// the open display: to the window itself, or to the root window for the
// window manager.
bool SendClientMessage(const std::string& display, const std::string& id, const char* type, bool toWindowManager,
                       const std::function<std::array<long, 4>(Display*)>& words) {
  // Each request has a short connection of its own, so no state is shared between calls and no
  // event queue has to be drained.
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSetErrorHandler(IgnoreErrors);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = WindowId(id);
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  const std::array<long, 4> data = words(d);
  for (std::size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
  // A window manager selects substructure redirection on the root window, so these masks bring the
  // message to it. An empty mask sends the event to the client that created the window. The status
  // is zero only when the event cannot be put into wire form: true does not show that the window
  // acted on it.
  Status sent = toWindowManager ? XSendEvent(d, DefaultRootWindow(d), False,
                                             SubstructureRedirectMask | SubstructureNotifyMask, &e)
                                : XSendEvent(d, WindowId(id), False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return sent != 0;
}

}  // namespace

WindowCreations::WindowCreations(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  XSetErrorHandler(IgnoreErrors);
  // Creations directly under the root window are reported from here on. The sync makes the server
  // take the selection before the constructor returns, so a window opened right afterwards is
  // counted.
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  display_ = d;
}

WindowCreations::~WindowCreations() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

// The sync brings in the events the server has sent so far and, with False, discards none. The
// total carries over from call to call; -1 means the display could not be opened. Windows with
// override_redirect, such as popup menus, are left out.
int WindowCreations::Count() {
  Display* d = static_cast<Display*>(display_);
  if (!d) return -1;
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) ++count_;
  }
  return count_;
}

bool AskToClose(const std::string& display, const std::string& id) {
  return SendClientMessage(display, id, "WM_PROTOCOLS", false, [](Display* d) {
    return std::array<long, 4>{static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False)), CurrentTime, 0, 0};
  });
}

bool ScreenPosition(const std::string& display, const std::string& id, int& x, int& y) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSetErrorHandler(IgnoreErrors);
  Window child;
  // The origin translated is that of the window itself, so a frame drawn by the window manager is
  // not included.
  bool ok = XTranslateCoordinates(d, WindowId(id), DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
  XCloseDisplay(d);
  return ok;
}

bool WindowSize(const std::string& display, const std::string& id, int& width, int& height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSetErrorHandler(IgnoreErrors);
  // Zeroed first, so a window that cannot be read gives 0 by 0 along with false.
  XWindowAttributes a{};
  bool ok = XGetWindowAttributes(d, WindowId(id), &a) != 0;
  width = a.width;
  height = a.height;
  XCloseDisplay(d);
  return ok;
}

std::string WindowPixels(const std::string& display, const std::string& id, int& width, int& height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return "";
  XSetErrorHandler(IgnoreErrors);
  std::string rgb;
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, WindowId(id), &a) != 0) {
    // XGetImage gives null for a window that is not viewable, for example an unmapped one; the
    // result is then "" and the sizes stay as the caller had them.
    XImage* image = XGetImage(d, WindowId(id), 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image) {
      width = a.width;
      height = a.height;
      rgb.reserve(static_cast<std::size_t>(width) * height * 3);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // Takes the pixel value as 0xRRGGBB: 0x102030 becomes the bytes 16, 32, 48.
          unsigned long p = XGetPixel(image, x, y);
          rgb += static_cast<char>(p >> 16 & 0xFF);
          rgb += static_cast<char>(p >> 8 & 0xFF);
          rgb += static_cast<char>(p & 0xFF);
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(d);
  return rgb;
}

bool SetWindowState(const std::string& display, const std::string& id, bool on, const std::string& state,
                    const std::string& second) {
  // The first word is 1 to add and 0 to remove; a zero atom in the third means there is no second
  // state.
  return SendClientMessage(display, id, "_NET_WM_STATE", true, [&](Display* d) {
    return std::array<long, 4>{on ? 1 : 0, static_cast<long>(XInternAtom(d, state.c_str(), False)),
                               second.empty() ? 0 : static_cast<long>(XInternAtom(d, second.c_str(), False)),
                               1};  // asked for by the user's own tools
  });
}

}  // namespace testing_support
