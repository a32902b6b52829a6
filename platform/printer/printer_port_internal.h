// What the printer port files share. Private to platform/.
#pragma once

#include <sys/stat.h>

#include <string>

namespace ports::internal {

std::string Parent(const std::string& path);
std::string BaseName(const std::string& path);
// A folder that users other than this one may write into (such as /tmp).
bool OthersMayWrite(const std::string& dir);
// A regular file of this user with one name.
bool OwnRegularFile(const struct stat& st);
// Why a file port is refused in a shared folder ("" when it is not).
std::string SharedFolderRefusal(const std::string& path);
// Removes the ".part" files of gone processes named PREFIX*, and in a job
// folder the empty job files of an earlier version.
void RemoveLeftoversIn(const std::string& dir, const std::string& prefix, bool jobFolder);
bool WritableFolder(const std::string& dir);
bool FolderReady(const std::string& dir);
bool MakeFolders(const std::string& dir);
// A new file STEM<n>EXTENSION (O_EXCL, never through a link); its descriptor, or -1.
int CreateNew(const std::string& stem, const std::string& extension, std::string& made);
// Renames `from` to the first free STEM<n>EXTENSION; 0, or the errno.
int PlaceJobFile(const std::string& from, const std::string& stem, const std::string& extension,
                 std::string& placed);
// "DIR/SCALEPAD-2026-12-22-201503".
std::string JobFileName(const std::string& dir);

}  // namespace ports::internal
