// Self-installation, the file copier and the boot file.
#pragma once

#include <array>
#include <string>

#include "screen/panels.h"

[[noreturn]] void SelfInstall();
// Copies one file under a text box drawn with the panel's colours, frame
// and row; an error shows on rows 29 and 30 in the error colour. 0 when copied.
int CopyFile(const std::string& source, const std::string& destination,
             const PanelParameters& panel, int errorColour);
int TryChangeDirectory(const std::string& path);
void OfferAutoexecChange();

// The files of the distribution, in the order they are copied.
constexpr int kDistributionCount = 28;
extern const std::array<const char*, kDistributionCount> distributionList;
