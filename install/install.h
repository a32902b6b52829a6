// Self-installation, the file copier and the boot file.
#pragma once

#include <array>
#include <string>

[[noreturn]] void SelfInstall();
int CopyFile(const std::string& source, const std::string& destination, int textColour,
             int faceColour, int lightColour, int darkColour, int frameColour, int frameWidth,
             int row, int errorColour);
int TryChangeDirectory(const std::string& path);
void OfferAutoexecChange();

// The files of the distribution, in the order they are copied.
constexpr int kDistributionCount = 28;
extern const std::array<const char*, kDistributionCount> distributionList;
