// A neighbour who swaps a file for a symbolic link and back, over and over,
// while the program works on it: a thread exchanging two names of one
// folder (renameat2 RENAME_EXCHANGE) until it is stopped.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class LinkSwapper {
 public:
  // `file` and `link` name two entries of one folder; both must exist.
  LinkSwapper(const std::string& file, const std::string& link);
  ~LinkSwapper();  // stops the thread and puts the file back under its name
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;
  long swaps() const { return swaps_; }
  // Whether a race loop goes on to `round`: for `rounds` rounds, and on while
  // the swapper has swapped no more than `swaps` times (a loaded machine can
  // starve its thread), up to a hundred times the rounds.
  bool MoreRounds(int round, int rounds = 300, long swaps = 100) const {
    return round < rounds || (swaps_ <= swaps && round < 100 * rounds);
  }

 private:
  std::string file_, link_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

}  // namespace testing_support
