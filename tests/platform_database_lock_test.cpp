// The database lock: one holder per real folder, however its DOS
// name is spelt; a second process is turned away; a program loaded in place
// of the holder holds it on; another local user cannot take it. Other
// processes are this test program started again with LOCK_TEST_FOLDER set
// (see lockProgram).
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/database_lock.h"
#include "platform/dos/drives.h"
#include "platform/loader/state_handoff.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using database_lock::Answer;

int ExitCode(Answer lock) {
  switch (lock) {
    case Answer::Held: return 10;
    case Answer::TakenByAnother: return 11;
    case Answer::Failed: return 12;
  }
  return 13;
}

std::string Self() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
}

[[noreturn]] void ExecSelf(const std::string& folder, const char* mode) {
  setenv("LOCK_TEST_FOLDER", folder.c_str(), 1);
  setenv("LOCK_TEST_MODE", mode, 1);
  std::string self = Self();
  char* argv[] = {self.data(), nullptr};
  execv(self.c_str(), argv);
  _exit(15);
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another process asks for the folder's lock; its answer as an exit code.
int OtherProcess(const std::string& folder, const char* mode = "") {
  pid_t pid = fork();
  if (pid == 0) ExecSelf(folder, mode);
  return Wait(pid);
}

// With LOCK_TEST_FOLDER set, this program only locks that folder and ends
// with the answer as its exit code. Mode "hand on": it then loads itself in
// its own place, handing the lock on, in mode "loaded": the loaded program
// answers Held only when it holds the lock for real, so that a further
// process is turned away. Mode "child": it ends normally. Mode "hold": it writes the answer as one byte to
// descriptor 3 and keeps the lock until its standard input ends.
class LockProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv("LOCK_TEST_FOLDER");
    if (folder == nullptr) return;
    const std::string mode = std::getenv("LOCK_TEST_MODE") ? std::getenv("LOCK_TEST_MODE") : "";
    database_lock::AdoptHandedOn();
    Answer lock = database_lock::Claim(folder);
    if (mode == "hand on" && lock == Answer::Held) {
      database_lock::HandOn();
      ExecSelf(folder, "loaded");
    }
    if (mode == "loaded" && lock == Answer::Held && OtherProcess(folder) != 11) _exit(16);
    if (mode == "child") std::exit(ExitCode(lock));  // a normal end, as a batch line's program has
    if (mode == "hold") {
      char answer = char(ExitCode(lock));
      if (write(3, &answer, 1) != 1) _exit(17);
      char byte;
      while (read(0, &byte, 1) > 0) {
      }
    }
    _exit(ExitCode(lock));
  }
};
[[maybe_unused]] ::testing::Environment* const lockProgram =
    ::testing::AddGlobalTestEnvironment(new LockProgram);

// A fresh folder for a test, kept until the test program ends: this process
// holds its locks to the end, so no folder it locked may be removed and its
// inode given to the folder of a later test.
std::string TestFolder(const std::string& name) {
  static testing_support::TempDir all;
  fs::create_directory(all / name);
  return all / name;
}

// Drive C: is `root`, drive D: its folder USER.
void MapDrives(const std::string& root) {
  setenv("SCALEPAD_DRIVE_C", root.c_str(), 1);
  setenv("SCALEPAD_DRIVE_D", (root + "/USER").c_str(), 1);
  drives::Reload();
}

// Where this process and the processes it starts keep their lock files:
// the user's runtime folder where there is one, else a temporary folder of
// this test program's own, so that tests running at once do not meet there.
std::string LockPlace() {
  const std::string runtime = "/run/user/" + std::to_string(geteuid());
  if (fs::exists(runtime)) return runtime;
  static testing_support::TempDir own;
  setenv("TMPDIR", own.path().c_str(), 1);
  return handoff::TemporaryFolder();
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(DatabaseLockTest, OneHolderPerRealFolder) {
  LockPlace();
  const std::string root = TestFolder("spellings");
  fs::create_directory(root + "/USER");
  fs::create_directory_symlink(root + "/USER", root + "/LINK");
  fs::create_directory(root + "/OTHER");
  testing_support::WriteFile(root + "/FILE", "x");
  MapDrives(root);

  // This process: held, and held again under every spelling of the folder.
  for (const char* name : {"C:\\USER", "c:\\user", "C:\\USER\\.", "C:\\OTHER\\..\\USER", "D:\\", "d:"})
    EXPECT_EQ(database_lock::Claim(name), Answer::Held) << name;
  // No folder, a file, and a link (never followed) cannot be locked.
  for (const char* name : {"C:\\MISSING", "C:\\FILE", "C:\\LINK", "F:\\"})
    EXPECT_EQ(database_lock::Claim(name), Answer::Failed) << name;

  // Another process: turned away from this folder under any spelling, let
  // into another one (and that one is free again once it has ended).
  EXPECT_EQ(OtherProcess("C:\\USER"), 11);
  EXPECT_EQ(OtherProcess("D:\\"), 11);
  EXPECT_EQ(OtherProcess("C:\\OTHER"), 10);
  EXPECT_EQ(OtherProcess("C:\\OTHER"), 10);

  // Nothing of the lock lands in the user's folder: it is a private file,
  // named by the folder's device and inode.
  EXPECT_TRUE(Entries(root + "/USER").empty());
  struct stat folder {};
  ASSERT_EQ(stat((root + "/USER").c_str(), &folder), 0);
  char name[64];
  std::snprintf(name, sizeof name, "/scalepad-lock-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  struct stat st {};
  ASSERT_EQ(lstat((LockPlace() + name).c_str(), &st), 0) << LockPlace() + name;
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DatabaseLockTest, AProgramLoadedInPlaceHoldsTheLockOn) {
  const std::string root = TestFolder("hand on");
  fs::create_directory(root + "/USER");
  MapDrives(root);
  // The loaded program is not turned away by the lock its loader took.
  EXPECT_EQ(OtherProcess("C:\\USER", "hand on"), 10);
  // And it is gone with the process.
  EXPECT_EQ(database_lock::Claim("C:\\USER"), Answer::Held);
  // A child handed the lock holds it while it runs; its normal end leaves
  // the lock with this process.
  database_lock::HandOn();
  EXPECT_EQ(OtherProcess("C:\\USER", "child"), 10);
  database_lock::KeepPrivate();
  EXPECT_EQ(OtherProcess("C:\\USER"), 11);
}

// Lock files a day old that nobody holds (left by killed holders) are
// removed by the next claim; a held one and a new one stay.
TEST(DatabaseLockTest, StaleLockFilesAreRemovedAndHeldOnesKept) {
  LockPlace();
  const std::string root = TestFolder("stale");
  fs::create_directory(root + "/USER");
  fs::create_directory(root + "/HELD");
  MapDrives(root);
  // The holder of HELD, in another process, for the whole test.
  int toHolder[2], fromHolder[2];
  ASSERT_EQ(pipe(toHolder), 0);
  ASSERT_EQ(pipe(fromHolder), 0);
  pid_t holder = fork();
  if (holder == 0) {
    dup2(toHolder[0], 0);
    dup2(fromHolder[1], 3);
    close(toHolder[1]);
    close(fromHolder[0]);
    ExecSelf("C:\\HELD", "hold");
  }
  close(toHolder[0]);
  close(fromHolder[1]);
  char answer = 0;
  ASSERT_EQ(read(fromHolder[0], &answer, 1), 1);
  ASSERT_EQ(answer, 10);

  const std::string place = LockPlace();
  std::vector<std::string> before = Entries(place);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  const std::string stale = place + "/scalepad-lock-0-5ca1e", fresh = place + "/scalepad-lock-0-f4e5";
  testing_support::WriteFile(stale, "");
  testing_support::WriteFile(fresh, "");
  fs::last_write_time(stale, old);
  // Every lock file present before is made a day old: only the held ones may stay.
  // (Other programs of the user may remove theirs meanwhile.)
  for (const std::string& name : before) {
    std::error_code gone;
    if (name.rfind("scalepad-lock-", 0) == 0) fs::last_write_time(place + "/" + name, old, gone);
  }
  std::error_code never;  // and the last sweep long ago, so the next claim sweeps
  fs::last_write_time(place + "/lock-swept", old, never);

  EXPECT_EQ(OtherProcess("C:\\USER"), 10);  // a new process: its claim cleans up
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_EQ(OtherProcess("C:\\HELD"), 11);  // the holder's file stayed, and its lock
  EXPECT_EQ(database_lock::Claim("C:\\USER"), Answer::Held);  // this process's own lock files stayed
  EXPECT_EQ(OtherProcess("C:\\USER"), 11);
  fs::remove(fresh);
  close(toHolder[1]);
  close(fromHolder[0]);
  EXPECT_EQ(Wait(holder), 10);
}

// Another user has taken the name of the temporary private folder (and the
// user has no runtime folder): the lock lives in the user's state folder,
// and it still holds against a second copy.
TEST(DatabaseLockTest, ATakenPrivateFolderNameMovesTheLockToTheStateFolder) {
  if (fs::exists("/run/user/" + std::to_string(geteuid())))
    GTEST_SKIP() << "the user's runtime folder holds the locks here";
  const std::string root = TestFolder("state");
  testing_support::TempDir temporary, state;
  fs::create_directory(root + "/USER");
  MapDrives(root);
  testing_support::WriteFile(temporary / ("scalepad-" + std::to_string(geteuid())), "taken");
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string savedTmpdir = tmpdir ? tmpdir : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  EXPECT_EQ(handoff::TemporaryFolder(), "");
  EXPECT_EQ(database_lock::Claim("C:\\USER"), Answer::Held);
  EXPECT_EQ(OtherProcess("C:\\USER"), 11);
  EXPECT_FALSE(Entries(state / "scalepad").empty());
  EXPECT_EQ(fs::status(state / "scalepad").permissions(), fs::perms::owner_all);
  if (savedTmpdir.empty()) unsetenv("TMPDIR");
  else setenv("TMPDIR", savedTmpdir.c_str(), 1);
  unsetenv("XDG_STATE_HOME");
}

// A second local user who can read the database folder takes "its" lock
// first; the owner still gets the lock, and so does a later run of the
// owner's. The other user is made for the test (root only, as in CI).
TEST(DatabaseLockTest, AnotherUserCannotTakeTheLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a second user";
  const char* user = "scalepad-locktest";
  if (getpwnam(user) == nullptr &&
      std::system("useradd --system --no-create-home --shell /usr/sbin/nologin scalepad-locktest") != 0)
    GTEST_SKIP() << "useradd is not available";
  struct passwd* pw = getpwnam(user);
  ASSERT_NE(pw, nullptr);
  uid_t uid = pw->pw_uid;
  gid_t gid = pw->pw_gid;

  // A folder every user may read, as a home folder of mode 0755 is.
  char pattern[] = "/tmp/scalepad-lock-two-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  fs::create_directory(root + "/USER");
  chmod(root.c_str(), 0755);
  chmod((root + "/USER").c_str(), 0755);
  MapDrives(root);

  int toOther[2], fromOther[2];
  ASSERT_EQ(pipe(toOther), 0);
  ASSERT_EQ(pipe(fromOther), 0);
  pid_t other = fork();
  if (other == 0) {
    dup2(toOther[0], 0);
    dup2(fromOther[1], 3);
    close(toOther[1]);
    close(fromOther[0]);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", "/tmp", 1);
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(18);
    ExecSelf("C:\\USER", "hold");
  }
  close(toOther[0]);
  close(fromOther[1]);
  char answer = 0;
  ASSERT_EQ(read(fromOther[0], &answer, 1), 1);
  EXPECT_EQ(answer, 10) << "the other user's own claim";

  // While the other user holds whatever it could take, the owner's runs get the lock.
  EXPECT_EQ(OtherProcess("C:\\USER"), 10);
  EXPECT_EQ(database_lock::Claim("C:\\USER"), Answer::Held);
  EXPECT_EQ(OtherProcess("C:\\USER"), 11);  // and hold it against their own second copy

  close(toOther[1]);
  close(fromOther[0]);
  EXPECT_EQ(Wait(other), 10);
  if (chdir("/") != 0) ADD_FAILURE() << "cannot leave the test folder";
  fs::remove_all(root);
  EXPECT_EQ(std::system("userdel scalepad-locktest"), 0);
}

}  // namespace
