// The database folder lock: one holder per real folder, however its path
// is spelt; a second process is turned away; a program loaded in place of
// the holder holds it on. Other processes are this test program started
// again with LOCK_TEST_FOLDER set (see lockProgram).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/database_lock.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

int ExitCode(DatabaseLock lock) {
  switch (lock) {
    case DatabaseLock::Held: return 10;
    case DatabaseLock::TakenByAnother: return 11;
    case DatabaseLock::Failed: return 12;
  }
  return 13;
}

std::string Self() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
}

// Another process asks for the folder's lock; its answer as an exit code.
int OtherProcess(const std::string& folder, const char* mode = "") {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LOCK_TEST_FOLDER", folder.c_str(), 1);
    setenv("LOCK_TEST_MODE", mode, 1);
    std::string self = Self();
    char* argv[] = {self.data(), nullptr};
    execv(self.c_str(), argv);
    _exit(15);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With LOCK_TEST_FOLDER set, this program only locks that folder and ends
// with the answer as its exit code. Mode "hand on": it then loads itself in
// its own place, handing the lock on, in mode "loaded": the loaded program
// answers Held only when it holds the lock for real, so that a further
// process is turned away.
class LockProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv("LOCK_TEST_FOLDER");
    if (folder == nullptr) return;
    const std::string mode = std::getenv("LOCK_TEST_MODE") ? std::getenv("LOCK_TEST_MODE") : "";
    database_lock::AdoptHandedOn();
    DatabaseLock lock = LockDatabaseFolder(folder);
    if (mode == "hand on" && lock == DatabaseLock::Held) {
      setenv("LOCK_TEST_MODE", "loaded", 1);
      database_lock::HandOn();
      std::string self = Self();
      char* argv[] = {self.data(), nullptr};
      execv(self.c_str(), argv);
      _exit(14);
    }
    if (mode == "loaded" && lock == DatabaseLock::Held && OtherProcess(folder) != 11) _exit(16);
    _exit(ExitCode(lock));
  }
};
[[maybe_unused]] ::testing::Environment* const lockProgram =
    ::testing::AddGlobalTestEnvironment(new LockProgram);

TEST(DatabaseLockTest, OneHolderPerRealFolder) {
  testing_support::TempDir root;
  const std::string folder = root / "user";
  fs::create_directory(folder);
  fs::create_directory_symlink(folder, root / "link");
  fs::create_directory(root / "other");
  testing_support::WriteFile(root / "file", "x");

  // This process: held, and held again under every spelling of the folder.
  for (const std::string& path : {folder, folder, root / "link", folder + "/.", root / "other/../user"})
    EXPECT_EQ(LockDatabaseFolder(path), DatabaseLock::Held) << path;
  EXPECT_EQ(LockDatabaseFolder(root / "missing"), DatabaseLock::Failed);
  EXPECT_EQ(LockDatabaseFolder(root / "file"), DatabaseLock::Failed);

  // Another process: turned away from this folder under any spelling, let
  // into another one (and that one is free again once it has ended).
  EXPECT_EQ(OtherProcess(folder), 11);
  EXPECT_EQ(OtherProcess(root / "link"), 11);
  EXPECT_EQ(OtherProcess(root / "other"), 10);
  EXPECT_EQ(OtherProcess(root / "other"), 10);
}

TEST(DatabaseLockTest, AProgramLoadedInPlaceHoldsTheLockOn) {
  testing_support::TempDir root;
  // The loaded program is not turned away by the lock its loader took.
  EXPECT_EQ(OtherProcess(root.path(), "hand on"), 10);
  // And it is gone with the process.
  EXPECT_EQ(LockDatabaseFolder(root.path()), DatabaseLock::Held);
}

}  // namespace
