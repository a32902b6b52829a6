/*
 * Resolves a DOS name to its host path and fills the identity from a single lstat.
 */
#include "platform/dos/dos_file_identity.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/dos/dos_files.h"

namespace dos {

FileIdentity IdentityOf(std::string_view dosPath) {
  FileIdentity identity;
  std::optional<std::string> host = HostPath(dosPath);
  struct stat st {};
  // Any lstat failure, not just a missing file, leaves size at -1, so two failed lookups compare
  // equal.
  if (!host || lstat(host->c_str(), &st) != 0) return identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modifiedSeconds = st.st_mtim.tv_sec;
  identity.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return identity;
}

}  // namespace dos
