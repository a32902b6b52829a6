// What the program hands the notification helper. Private to platform/.
#pragma once

#include <string>

namespace notification {

inline constexpr const char* kHelperArgument = "--scalepad-desktop-notification";
inline constexpr const char* kBusVariable = "SCALEPAD_NOTIFY_BUS";
inline constexpr const char* kTextVariable = "SCALEPAD_NOTIFY_TEXT";
inline constexpr const char* kFileVariable = "SCALEPAD_NOTIFY_FILE";

// In the window module: sends the notification over the bus at `bus`.
void NotifyOnBus(const std::string& bus, const std::string& text, const std::string& file);

}  // namespace notification
