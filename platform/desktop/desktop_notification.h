// Desktop notifications (org.freedesktop.Notifications on the session bus)
// that say where a print went. The notification is sent by a helper
// process of its own: the program never waits for the bus, and the helper
// lives on after the print program has loaded SCALEPAD in its place, to
// open the printed file when the user picks the notification's action.
// Without a session bus, or in the headless backend, nothing is sent.
#pragma once

#include <string>

namespace notification {

// Shows `text`; when `file` is given, the notification's action opens it
// (xdg-open). Returns at once.
void Show(const std::string& text, const std::string& file);

// The helper's side: true when this process was started as the helper
// (host::Start asks first and then runs it).
bool HelperAsked(int argc, char** argv);
[[noreturn]] void RunHelper();

}  // namespace notification
