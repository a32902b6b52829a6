// A file the user names on the host side, read in pieces from its start (a
// log of any size to import). Links and special files are refused.
#pragma once

#include <cstddef>
#include <string>

namespace hostfile {

struct ReadingFile {
  int fd = -1;
};

// Opens a regular file for reading; on failure `why` says what is wrong
// ("is a symbolic link", "is not a regular file", "cannot be opened: ...").
bool OpenForReading(const std::string& path, ReadingFile& file, std::string& why);

// Up to `size` bytes into `buffer`: the count read, 0 at the end of the file,
// -1 on an error (`why` says which).
long ReadPiece(ReadingFile& file, char* buffer, std::size_t size, std::string& why);

void CloseReading(ReadingFile& file);

}  // namespace hostfile
