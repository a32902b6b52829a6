// Files that Commit forced to the disk and that the file layer has not
// written since they were closed: a replace need not force them again.
// Only the file layer uses this header.
#pragma once

#include <sys/stat.h>

namespace dos {

// Notes the open file `fd` as on the disk, as it is now.
void NoteSynced(int fd);
// Whether the file `st` describes was noted and has not changed since.
bool StillSynced(const struct stat& st);

}  // namespace dos
