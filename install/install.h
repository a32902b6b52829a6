// Self-installation, the file copier and the boot file.
#pragma once

#include <string>

#include "install/diskette_files.h"
#include "screen/panels.h"

[[noreturn]] void SelfInstall();
// When an installation's copy was cut short (a closed window, a kill),
// offers to copy what is missing; on "Y" that installation goes on and
// starts the installed copy, on any other key the run goes on.
void OfferToCompleteInstallation();
// Copies one file under a text box drawn with the panel's colours, frame
// and row; an error shows on rows 29 and 30 in the error colour. 0 when copied.
int CopyFile(const std::string& source, const std::string& destination,
             const PanelParameters& panel, int errorColour);
// Makes (or, once the copy is done, removes) the file that says a copy
// into the install directory is under way; its errors are shown as
// CopyFile shows them. 0 when done.
int MarkCopyUnderWay(const std::string& marker, bool underWay, int errorColour);
int TryChangeDirectory(const std::string& path);
void OfferAutoexecChange();

// The number of files in distributionList (install/diskette_files.h).
constexpr int kDistributionCount = static_cast<int>(distributionList.size());
