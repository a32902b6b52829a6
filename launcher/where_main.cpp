// scalepad-where: the host folders behind drive C: and the install
// directory C:\BRODMARK\SCALEPAD, found through the same drive map as the
// programs (settings SCALEPAD_DRIVE_C, XDG_DATA_HOME, HOME).
//   scalepad-where            both folders, one a line
//   scalepad-where --folder   the one folder to open: the install directory
//                             when it exists, else drive C:
// Exit status 1 when drive C: is not mapped.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/dos_files.h"

namespace {

constexpr const char* kInstallDirectory = "C:\\BRODMARK\\SCALEPAD";

// The install directory's host folder; DOS names made by the installation
// are upper-case, so a missing one would be made as BRODMARK/SCALEPAD.
std::string InstallFolder(const std::string& root, bool& exists) {
  std::optional<std::string> host = dos::HostPath(kInstallDirectory);
  std::error_code error;
  exists = host && std::filesystem::is_directory(*host, error);
  return exists ? *host : root + "/BRODMARK/SCALEPAD";
}

}  // namespace

int main(int argc, char** argv) {
  bool folderOnly = argc > 1 && std::strcmp(argv[1], "--folder") == 0;
  std::optional<std::string> root = dos::DriveMapped(2) ? dos::HostPath("C:\\") : std::nullopt;
  if (!root) {
    std::fprintf(stderr, "scalepad: drive C: is not mapped (SCALEPAD_DRIVE_C names no folder)\n");
    return 1;
  }
  bool installed = false;
  std::string install = InstallFolder(*root, installed);
  if (folderOnly) {
    std::printf("%s\n", installed ? install.c_str() : root->c_str());
    return 0;
  }
  std::printf("C:                    %s\n", root->c_str());
  std::printf("%s  %s%s\n", kInstallDirectory, install.c_str(),
              installed ? "" : "  (not installed yet: \"scalepad install\")");
  return 0;
}
