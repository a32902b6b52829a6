// The kind of entry a DOS name holds, for messages that name it.
#include <sys/stat.h>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"

namespace dos {

// Sorts one drives::Locate lookup into a FileKind, using its error code first and then the mode of
// the entry it found. A plain file matches no branch and keeps the initial File.
FileKind KindOf(std::string_view dosPath) {
  drives::Located at = drives::Locate(dosPath);
  const drives::Resolved& where = at.where;
  mode_t mode = at.entry.st_mode;
  FileKind kind = FileKind::File;
  // Must precede the general error test: Locate refuses a link but keeps its mode in the entry.
  if (where.error == kPathFileAccessError && S_ISLNK(mode)) kind = FileKind::Link;
  else if (where.error != 0) kind = FileKind::Unreachable;
  else if (!where.exists) kind = FileKind::Missing;
  else if (where.isDirectory) kind = FileKind::Folder;
  else if (S_ISCHR(mode) || S_ISBLK(mode)) kind = FileKind::Device;
  else if (S_ISSOCK(mode)) kind = FileKind::Socket;
  else if (S_ISFIFO(mode)) kind = FileKind::Fifo;
  else if (!S_ISREG(mode)) kind = FileKind::Unreachable;
  drives::Release(at);
  return kind;
}

}  // namespace dos
