// The desktop portal's FileChooser over the session bus (GIO): in the
// window module. Private to platform/.
#pragma once

#include <string>

namespace host {

// An absolute path naming a directory, as the host names it; "" otherwise.
std::string ExistingFolder(const std::string& path);

// Asks the portal for a folder and waits; `folder` is the answer taken as an
// existing folder, `chosen` true when there is one. False when there is no
// session bus or no portal on it.
bool PortalChooseFolder(const std::string& title, std::string& folder, bool& chosen);

}  // namespace host
