// Where the installation puts both programs and their files.
#pragma once

#include <string>

// The directory on its drive, and with the drive.
inline const std::string kInstallFolder = "\\BRODMARK\\SCALEPAD";
inline const std::string kInstallDirectory = "C:" + kInstallFolder;

// A file in the install directory, by its full DOS name.
inline std::string InstalledFile(const std::string& name) { return kInstallDirectory + "\\" + name; }

// The user's own directory while the sample database is loaded.
inline const std::string kSavedDirectoryFile = InstalledFile("SAVEDIR.TMP");
