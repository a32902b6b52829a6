// Files the user names on the host side (a log to import, an export to
// write), outside the drive map. Links and special files are refused, and a
// written file appears whole or not at all.
#pragma once

#include <cstddef>
#include <string>

namespace hostfile {

// Reads a regular file of at most maxBytes. On failure `why` says what is wrong.
bool ReadRegular(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why);

// A regular file read piece by piece (an export of gigabytes): `handle` is
// its descriptor, -1 when none is open.
struct ReadStream {
  int handle = -1;
};
// Opens `path` as OpenRegular does: links and special files are refused.
bool OpenStream(const std::string& path, ReadStream& stream, std::string& why);
// Reads up to `capacity` bytes: the count, 0 at the end, -1 on an error.
long ReadSome(ReadStream& stream, char* buffer, std::size_t capacity);
void CloseStream(ReadStream& stream);

// Writes the bytes as `path`: into a new file beside it, synced, then renamed
// over it in one step. An existing link or non-regular file at `path` is refused.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string& why);

// True when `path` names an entry of the folder `folder` (the same directory,
// however either is spelt).
bool InFolder(const std::string& path, const std::string& folder);

}  // namespace hostfile
