// Self-installation, the file copier and the boot file.
#pragma once

#include <string>

[[noreturn]] void SelfInstall();
int CopyFile(const std::string& source, const std::string& destination, int textColour,
             int faceColour, int lightColour, int darkColour, int frameColour, int frameWidth,
             int row, int errorColour);
int TryChangeDirectory(const std::string& path);
void OfferAutoexecChange();
