// A database name that holds no plain file (a link, FIFO, socket, device or
// folder): the start-up and the data commands name it as what it is, wait
// on nothing and change nothing; no profile dialog, no "please report".
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// One way the database name can hold something other than a plain file. MakeEntry picks its branch
// by kind. The text in says starts with a space and ends with a colon, because the tests put it
// straight after the file name and, for the data commands, straight before the advice.
struct Kind {
  const char* kind;
  const char* says;  // the first line, after the name
};

const Kind kKinds[] = {
    {"link", " is a link; SCALEPAD reads only a real file:"},
    {"fifo", " is a pipe (FIFO); SCALEPAD reads only a real file:"},
    {"socket", " is a socket; SCALEPAD reads only a real file:"},
    {"device", " is a device; SCALEPAD reads only a real file:"},
    {"folder", " is a directory; SCALEPAD reads only a real file:"},
};

// Makes the entry; false when this kind cannot be made here (a device
// node needs root).
bool MakeEntry(const std::string& kind, const std::string& path, const std::string& linkTarget) {
  // The link points at a whole, readable database, so a program that followed it would start
  // normally and fail the test instead of stopping at some other error.
  if (kind == "link") return symlink(linkTarget.c_str(), path.c_str()) == 0;
  if (kind == "fifo") return mkfifo(path.c_str(), 0644) == 0;
  if (kind == "device") return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null
  if (kind == "folder") return mkdir(path.c_str(), 0755) == 0;
  // What is left is the socket. Binding a Unix-domain address creates the file system entry, and
  // the entry outlives the descriptor, so the socket file stays after the close below with nobody
  // listening.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  // The length check above leaves room for the closing NUL: sun_path holds 108 bytes on Linux, so
  // a path of 107 is the longest that is copied.
  std::strcpy(address.sun_path, path.c_str());
  bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

// What a folder holds: each name with its kind, size and link target.
std::set<std::string> Listing(const std::string& folder) {
  // A set, because directory iteration has no fixed order and two listings are compared as a
  // whole.
  std::set<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    // lstat describes the entry itself. With stat a link would show the mode and size of REAL.DTA,
    // and a link replaced by a copy of its target would look unchanged.
    lstat(entry.path().c_str(), &st);
    std::string target = fs::is_symlink(entry.symlink_status()) ? fs::read_symlink(entry.path()).string() : "";
    // The mode carries the file type as well as the permissions, so a FIFO replaced by a plain
    // file of the same name shows up. Sizes count for plain files alone; a folder's size depends
    // on the file system.
    entries.insert(entry.path().filename().string() + " " + std::to_string(st.st_mode) + " " +
                   std::to_string(S_ISREG(st.st_mode) ? st.st_size : 0) + " " + target);
  }
  return entries;
}

const std::string kDatabase = DatabaseBytes(150, "Ann", {{"06-14-1995", 151}, {"06-15-1995", 150}});

TEST(OddDatabase, StartUpNamesItAndEndsAfterAKey) {
  for (const Kind& k : kKinds) {
    for (const char* tail : {"", "m", "g"}) {
      SCOPED_TRACE(std::string(k.kind) + " with \"" + tail + "\"");
      TempDir c, snapshots;
      WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
      WriteFile(c / "REAL.DTA", kDatabase);  // where a link points
      MakeDirectories(c / "USER");
      if (!MakeEntry(k.kind, c / "USER/SCALEPAD.DTA", c / "REAL.DTA")) {
        // A kind that cannot be made is passed over, so a run without root still tries the others.
        std::printf("%s: cannot be made here, not tried\n", k.kind);
        continue;
      }
      const auto before = Listing(c / "USER");
      ProgramRun run;
      run.arguments = {tail};
      if (*tail == '\0') run.arguments.clear();
      run.workingDirectory = c / "USER";
      run.drives = {{'C', c.path()}};
      // The second snapshot is a trap: it is taken if the program still follows the script after
      // Enter, so a missing after.txt shows that it ended.
      run.script = "snapshot odd\nkey Enter\nsnapshot after\n";
      run.snapshots = snapshots.path();
      run.date = "06-16-1995";
      // Opening a FIFO for reading blocks until a writer comes. The limit turns such a wait into a
      // failure.
      RunResult r = RunHeadless(run, 20);
      EXPECT_EQ(r.status, 0) << r.standardError;  // ended after the key, not killed waiting
      EXPECT_TRUE(SnapshotShows(snapshots.path(), "odd", std::string("SCALEPAD.DTA") + k.says));
      EXPECT_TRUE(SnapshotShows(snapshots.path(), "odd", "Nothing was read or changed."));
      EXPECT_TRUE(SnapshotShows(snapshots.path(), "odd", "press any key to exit"));
      EXPECT_FALSE(FileExists(snapshots / "after.txt")) << "the program went on";
      EXPECT_EQ(Listing(c / "USER"), before);
      EXPECT_EQ(ReadFile(c / "REAL.DTA"), kDatabase);
    }
  }
}

struct DataRun {
  int status = -1;
  std::string out;
};

DataRun RunData(const std::vector<std::string>& arguments, const TempDir& c, const TempDir& work) {
  auto quote = [](const std::string& text) { return "'" + text + "'"; };
  // Single quotes keep spaces and backslashes from the shell, but text with an apostrophe would
  // break the command. When its time runs out, timeout exits with 124, which the tests tell from
  // the expected 1.
  std::string command = "cd " + quote(work.path()) + " && env -i PATH=/usr/bin:/bin SCALEPAD_DRIVE_C=" +
                        quote(c.path()) + " SCALEPAD_DATE=06-16-2024 timeout 20 " + quote(SCALEPAD_DATA_PROGRAM);
  for (const std::string& a : arguments) command += " " + quote(a);
  command += " > " + quote(work / "run.log") + " 2>&1";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(work / "run.log")};
}

TEST(OddDatabase, ImportAndExportRefuseItInOneLine) {
  const std::vector<std::vector<std::string>> commands = {
      {"--import", "log.csv", "--name", "Ann", "--goal", "150"}, {"--import", "log.csv"}, {"--export-csv", "out.csv"}};
  for (const Kind& k : kKinds) {
    for (const auto& arguments : commands) {
      SCOPED_TRACE(std::string(k.kind) + " " + arguments[0] + " " + std::to_string(arguments.size()));
      TempDir c, work;
      MakeDirectories(c / "BRODMARK/SCALEPAD");
      WriteFile(c / "REAL.DTA", kDatabase);
      if (!MakeEntry(k.kind, c / "BRODMARK/SCALEPAD/SCALEPAD.DTA", c / "REAL.DTA")) continue;
      WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
      const auto before = Listing(c / "BRODMARK/SCALEPAD");
      DataRun run = RunData(arguments, c, work);
      EXPECT_EQ(run.status, 1) << run.out;
      // The output is compared whole, so a second line or an added request to report the problem
      // fails too.
      EXPECT_EQ(run.out, std::string("scalepad: C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA") + k.says +
                             (std::string(k.kind) == "link" ? " map drive C: to the folder itself (SCALEPAD_DRIVE_C)."
                                                            : " put the database file itself in its place.") +
                             " Nothing was read or changed.\n");
      EXPECT_EQ(Listing(c / "BRODMARK/SCALEPAD"), before);
      EXPECT_EQ(ReadFile(c / "REAL.DTA"), kDatabase);
      EXPECT_FALSE(FileExists(work / "out.csv"));
    }
  }
}

}  // namespace
