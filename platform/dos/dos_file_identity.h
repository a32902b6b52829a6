// Which file a DOS name stands for, and which version of it: a rebuilt
// database replaces the file it read only while that file is unchanged.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;  // -1: no such file
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the DOS name names now (a link is not followed);
// size -1 when there is none. Never reports an error.
FileIdentity IdentityOf(std::string_view dosPath);

}  // namespace dos
