// Run-time error numbers: the errno table, local traps and the ON ERROR
// handler that resumes after the failing operation.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "tests/support/run_program.h"

namespace {

// Checks which number a failure gets and who receives it. After the errno table, the fixture's
// tests provoke errors under nested traps, under a handler and with neither, and look at the
// trap's code, at the shared `handled` list or at stderr. The set-up clears that list and the
// tear-down removes the handler, so errors from one test do not show up in the next.
TEST(DosErrors, ErrnoTable) {
  struct Case {
    int err, code;
  } cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EMFILE, 67},    {ENFILE, 67},
      {EACCES, 70}, {EPERM, 70},  {EROFS, 70},  {ENXIO, 71},     {ENOMEDIUM, 71},
      {ENODEV, 71}, {EIO, 72},    {EEXIST, 58}, {ENOTDIR, 76},   {EXDEV, 74},
  };
  for (const Case& test : cases) EXPECT_EQ(dos::ErrorFromErrno(test.err), test.code) << test.err;
}

std::vector<int> handled;
void RecordingHandler(int code) { handled.push_back(code); }

class DosErrorHook : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    setenv("SCALEPAD_DRIVE_B", "", 1);
    ASSERT_EQ(chdir(driveC.path().c_str()), 0);
    // Rebuilds the drive table from the variables and the working directory, so those must be set
    // first.
    drives::Reload();
    handled.clear();
  }
  void TearDown() override {
    dos::SetErrorHandler(nullptr);
    dos::CloseAll();
  }
  testing_support::TempDir driveC;
};

TEST_F(DosErrorHook, TrapCatchesWithoutTheHandler) {
  dos::SetErrorHandler(RecordingHandler);
  {
    dos::ErrorTrap outer;
    {
      dos::ErrorTrap inner;
      EXPECT_FALSE(dos::Open(1, "MISSING.DTA", dos::OpenMode::Input));
      // B: is unmapped, so this fails with another error, which would show below if it replaced
      // the first.
      EXPECT_FALSE(dos::Open(1, "B:X", dos::OpenMode::Input));
      EXPECT_EQ(inner.code, dos::kFileNotFound);  // the first error is kept
    }
    EXPECT_EQ(outer.code, 0);
    dos::RaiseError(dos::kDiskFull);
    EXPECT_EQ(outer.code, dos::kDiskFull);
  }
  EXPECT_TRUE(handled.empty());
  dos::RaiseError(dos::kSubscriptOutOfRange);  // no trap left: the handler
  EXPECT_EQ(handled, std::vector<int>{dos::kSubscriptOutOfRange});
}

TEST_F(DosErrorHook, HandlerResumesAfterTheFailingOperation) {
  dos::SetErrorHandler(RecordingHandler);
  EXPECT_FALSE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Input));  // missing: 53
  EXPECT_FALSE(dos::IsOpen(1));
  ASSERT_TRUE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Random, 15));  // the next statement runs
  // Number 1 is still in use from the line above, so the error is about the number, not the name.
  EXPECT_FALSE(dos::Open(1, "OTHER.DTA", dos::OpenMode::Random, 15));
  std::string line;
  // Number 1 is open for records, so a text read is refused.
  EXPECT_FALSE(dos::ReadLine(1, line));
  EXPECT_EQ(handled,
            (std::vector<int>{dos::kFileNotFound, dos::kFileAlreadyOpen, dos::kBadFileMode}));
}

std::vector<dos::ErrorCause> causes;
void CauseHandler(int) { causes.push_back(dos::CurrentErrorCause()); }

// The handler learns which file the failing operation worked on and the
// host's cause; an error raised outside a file operation names none, and a
// cause never outlives its error.
TEST_F(DosErrorHook, TheHandlerLearnsTheFileAndTheHostCause) {
  dos::SetErrorHandler(CauseHandler);
  causes.clear();
  EXPECT_FALSE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Input));  // missing: found by name, no errno
  {
    dos::FileOperation operation("B:OTHER.DTA", "write");
    dos::RaiseError(dos::ErrorFromErrno(EROFS));
    dos::RaiseError(dos::kPermissionDenied);  // the host cause went with the first error
    {
      dos::FileOperation inner("X.TMP", "rename");
      dos::RaiseError(dos::ErrorFromErrno(ENOSPC));
    }
    dos::RaiseError(dos::kDiskFull);
  }
  dos::RaiseError(dos::kSubscriptOutOfRange);
  ASSERT_EQ(causes.size(), 6u);
  const struct {
    const char* name;
    const char* what;
    int hostErrno;
  } expected[] = {{"SCALEPAD.DTA", "read", 0}, {"B:OTHER.DTA", "write", EROFS},
                  {"B:OTHER.DTA", "write", 0},      {"X.TMP", "rename", ENOSPC},
                  {"B:OTHER.DTA", "write", 0},      {"", "", 0}};
  for (size_t i = 0; i < causes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(causes[i].dosName, expected[i].name);
    EXPECT_EQ(causes[i].what, expected[i].what);
    EXPECT_EQ(causes[i].hostErrno, expected[i].hostErrno);
  }
  EXPECT_EQ(dos::CurrentErrorCause().dosName, "");
}

// A file the user may not write opens read-only; a write to it fails with
// the host's refusal as its cause. Run in a child that is not root (root
// writes whatever the mode says), so it holds for root too.
TEST_F(DosErrorHook, AWriteToAReadOnlyFileCarriesTheHostsRefusal) {
  testing_support::WriteFile(driveC / "RO.DTA", std::string(30, ' '));
  ASSERT_EQ(chmod((driveC / "RO.DTA").c_str(), 0444), 0);
  ASSERT_EQ(chmod(driveC.path().c_str(), 0755), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0))
      _exit(10);
    dos::SetErrorHandler(CauseHandler);
    causes.clear();
    if (!dos::Open(1, "RO.DTA", dos::OpenMode::Random, 15)) _exit(11);
    if (dos::PutRecord(1, 1, "x")) _exit(12);
    if (causes.size() != 1) _exit(13);
    const dos::ErrorCause& cause = causes[0];
    _exit(cause.dosName == "RO.DTA" && cause.what == std::string("write") && cause.hostErrno == EACCES ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no other user, 11 not opened, 12 written, 13/14 the cause";
}

TEST_F(DosErrorHook, WithoutHandlerTheErrorIsPrinted) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(dos::Delete("NOFILE"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "run-time error 53\n");
}

}  // namespace
