// Files the user names on the host side (a log to import, an export to
// write), outside the drive map. Links and special files are refused, and a
// written file appears whole or not at all.
#pragma once

#include <cstddef>
#include <string>

namespace hostfile {

// Reads a regular file of at most maxBytes. On failure `why` says what is wrong.
bool ReadRegular(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why);

// Writes the bytes as `path`: into a new file beside it, synced, then renamed
// over it in one step. An existing link or non-regular file at `path` is refused.
// A replaced file keeps its mode; a new one follows the umask. Temporary
// files an interrupted earlier write of `path` left are removed first.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string& why);

// Removes the folder when it is empty; false otherwise.
bool RemoveEmptyFolder(const std::string& path);

// True when `path` names an entry of the folder `folder` (the same directory,
// however either is spelt).
bool InFolder(const std::string& path, const std::string& folder);

}  // namespace hostfile
