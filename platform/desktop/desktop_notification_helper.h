// What the program hands the notification helper. Private to platform/.
#pragma once

namespace notification {

inline constexpr const char* kHelperArgument = "--scalepad-desktop-notification";
inline constexpr const char* kBusVariable = "SCALEPAD_NOTIFY_BUS";
inline constexpr const char* kTextVariable = "SCALEPAD_NOTIFY_TEXT";
inline constexpr const char* kFileVariable = "SCALEPAD_NOTIFY_FILE";

}  // namespace notification
