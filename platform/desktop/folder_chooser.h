// The desktop's folder chooser (the desktop portal's, else zenity's folder
// selection), for a program that asks the user to point it at a folder.
#pragma once

#include <string>

namespace host {

enum class ChooserAnswer {
  Chosen,     // `folder` is an existing folder, as the host names it
  Cancelled,  // the user closed the chooser, or it answered no folder
  Missing,    // no chooser is installed
};

struct FolderChoice {
  ChooserAnswer answer = ChooserAnswer::Cancelled;
  std::string folder;
};

// Asks the desktop portal (org.freedesktop.portal.FileChooser on the session
// bus) or, without one, runs zenity (found on PATH, started without a
// shell) with the title, and waits for the answer; the window goes on
// answering meanwhile. The answer is taken only as the absolute path of a
// folder that exists.
FolderChoice ChooseFolder(const std::string& title);

}  // namespace host
