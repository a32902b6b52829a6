/*
 * Exchanges two directory entries from a background thread and counts the successful exchanges.
 * The flag and the counter are atomic because the thread and its owner both use them.
 */
#include "tests/support/link_swapper.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace testing_support {

LinkSwapper::LinkSwapper(const std::string& file, const std::string& link) : file_(file), link_(link) {
  thread_ = std::thread([this] {
    while (!stop_) {
      if (renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
      std::this_thread::yield();
    }
  });
}

LinkSwapper::~LinkSwapper() {
  stop_ = true;
  thread_.join();
  struct stat st;
  // After the join nothing moves any more; lstat looks at the entry itself, so a link under the
  // file's name shows an odd number of swaps.
  if (lstat(file_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
}

}  // namespace testing_support
