// The DOS file layer over temporary drive folders: name resolution, the
// current drive and directories, random records, sequential text, file
// names, the state handed to the next program, and fault injection.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"
#include "tests/support/fault_switch.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Gives an empty string when getcwd fails, for instance because the current directory has been
// removed.
std::string HostCwd() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// realpath takes links and dot parts out of the path, so that a temporary folder reached through a
// link still compares equal to what getcwd reports. When the path cannot be resolved it comes back
// as it was given.
std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

// Drive A: and C: on fresh folders, B: D: E: unmapped, the host working
// directory outside every drive.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before anything else, because both the chdir below and drives::Reload move the host
    // working directory.
    savedCwd = HostCwd();
    setenv("SCALEPAD_DRIVE_A", driveA.path().c_str(), 1);
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    // An empty value means unmapped. An unset variable is something else: for C: it brings in the
    // default folder, as NewFoldersAndFilesTakeTheirModes shows.
    for (const char* name : {"SCALEPAD_DRIVE_B", "SCALEPAD_DRIVE_D", "SCALEPAD_DRIVE_E"})
      setenv(name, "", 1);
    // The fault tests leave these variables set when they end, so they are cleared here before
    // fault::Reload reads them. The two SCALEPAD_FAULT_OPEN variables are not in the list; the
    // test that sets them must clear them itself.
    for (const char* name : {"SCALEPAD_FAULT_AT", "SCALEPAD_FAULT_CODE", "SCALEPAD_CRASH_AT",
                             "SCALEPAD_FAULT_LOG"})
      unsetenv(name);
    // Must come before drives::Reload, which picks the starting drive and directory from the host
    // working directory.
    ASSERT_EQ(chdir(outside.path().c_str()), 0);
    fault::Reload();
    drives::Reload();
  }
  void TearDown() override {
    // Files are closed while the temporary folders still exist: those are members of the fixture
    // and are destroyed after TearDown.
    dos::CloseAll();
    // The drive layer has left the process inside one of the temporary folders, so it steps out
    // before they are destroyed.
    if (chdir(savedCwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << savedCwd;
  }
  // Reloads the drive table with the host working directory at `hostDir`.
  void StartIn(const std::string& hostDir) {
    // A failed ASSERT returns from StartIn alone; the calling test would go on with the old drive
    // table.
    ASSERT_EQ(chdir(hostDir.c_str()), 0);
    drives::Reload();
  }

  std::string savedCwd;
  TempDir driveA, driveC, outside;
};

// The error an operation reports, through a local trap.
template <typename Operation>
int ErrorOf(Operation operation) {
  // While the trap lives it takes the error in place of the handler, and it keeps the first code
  // raised. A result of 0 means that the operation raised nothing.
  dos::ErrorTrap trap;
  operation();
  return trap.code;
}

TEST_F(DosFiles, NamesResolveInsideTheirDrive) {
  // The host names are in mixed case on purpose: the expected paths below must show the host's
  // spelling, not the one asked for.
  testing_support::MakeDirectories(driveC / "Brodmark/Scalepad");
  WriteFile(driveC / "Brodmark/Scalepad/Data.dta", "x");
  WriteFile(driveA / "SETUP.TXT", "x");
  // Three links, three cases: "out" leaves the drive, "inside" stays in it, and "up" climbs. Its
  // target ../.. counts from Brodmark, so it ends at the parent of the drive's folder.
  ASSERT_EQ(symlink(outside.path().c_str(), (driveC / "out").c_str()), 0);
  ASSERT_EQ(symlink("Brodmark", (driveC / "inside").c_str()), 0);
  ASSERT_EQ(symlink("../..", (driveC / "Brodmark/up").c_str()), 0);
  // The paths below without a leading backslash start from here. "C:..\BRODMARK\.\SCALEPAD" goes
  // up to the root and down again, while "..\..\X" tries to climb one level above the root and
  // gets path not found.
  ASSERT_TRUE(dos::ChangeDirectory("C:\\BRODMARK"));

  const std::string c = Canonical(driveC.path());
  const std::string a = Canonical(driveA.path());
  struct Case {
    const char* dosPath;
    int error;
    std::string host;  // when error is 0
  } cases[] = {
      {"C:\\BRODMARK\\SCALEPAD\\DATA.DTA", 0, c + "/Brodmark/Scalepad/Data.dta"},
      {"c:/brodmark/scalepad/data.dta", 0, c + "/Brodmark/Scalepad/Data.dta"},
      {"SCALEPAD\\Data.DTA", 0, c + "/Brodmark/Scalepad/Data.dta"},  // relative to C:\BRODMARK
      {"\\Brodmark\\Scalepad\\New.Txt", 0, c + "/Brodmark/Scalepad/NEW.TXT"},  // made in capitals
      {"\\BRODMARK\\SCALEPAD\\DATA.DTA  ", 0, c + "/Brodmark/Scalepad/Data.dta"},
      {"C:..\\BRODMARK\\.\\SCALEPAD", 0, c + "/Brodmark/Scalepad"},
      {"C:\\", 0, c},
      {"a:setup.txt", 0, a + "/SETUP.TXT"},
      {"A:\\SUB\\NEW.DTA", dos::kPathNotFound, ""},
      {"C:\\..", dos::kPathNotFound, ""},
      {"..\\..\\X", dos::kPathNotFound, ""},
      {"C:\\MISSING\\X", dos::kPathNotFound, ""},
      {"C:\\BRODMARK\\SCALEPAD\\DATA.DTA\\X", dos::kPathNotFound, ""},
      // a link is never followed, even one that stays inside the drive
      {"C:\\INSIDE\\SCALEPAD\\DATA.DTA", dos::kPathFileAccessError, ""},
      {"C:\\OUT", dos::kPathFileAccessError, ""},
      {"C:\\OUT\\X", dos::kPathFileAccessError, ""},
      {"C:\\BRODMARK\\UP\\X", dos::kPathFileAccessError, ""},
      {"C:\\BAD?NAME", dos::kBadFileName, ""},
      {"B:\\X", dos::kDiskNotReady, ""},
      {"F:X", dos::kDiskNotReady, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.dosPath);
    // Resolve hands the error back in its result, and HostPath must agree with it: a path when the
    // error is 0, no value otherwise.
    drives::Resolved where = drives::Resolve(test.dosPath);
    EXPECT_EQ(where.error, test.error);
    std::optional<std::string> host = dos::HostPath(test.dosPath);
    if (test.error == 0) {
      ASSERT_TRUE(host.has_value());
      EXPECT_EQ(*host, test.host);
    } else {
      EXPECT_FALSE(host.has_value());
    }
  }
  // The full DOS name is in capitals throughout, although the folders on the host are spelt
  // Brodmark/Scalepad.
  EXPECT_EQ(dos::FullDosPath("scalepad\\data.dta"), "C:\\BRODMARK\\SCALEPAD\\DATA.DTA");
}

TEST_F(DosFiles, RefusedNamesReportTheirError) {
  testing_support::MakeDirectories(driveC / "gone");
  // D: is mapped to a folder that exists now and is removed below without another Reload, so the
  // second DriveMapped has to look at the host again. Drives are numbered from 0 for A:, which
  // makes D: number 3.
  setenv("SCALEPAD_DRIVE_D", (driveC / "gone").c_str(), 1);
  drives::Reload();
  EXPECT_TRUE(dos::DriveMapped(3));
  ASSERT_EQ(rmdir((driveC / "gone").c_str()), 0);
  EXPECT_FALSE(dos::DriveMapped(3));

  EXPECT_EQ(ErrorOf([] { dos::Open(1, "D:\\SCALEPAD.DTA", dos::OpenMode::Random, 15); }),
            dos::kDiskNotReady);
  EXPECT_EQ(ErrorOf([] { dos::Open(1, "B:SCALEPAD.DTA", dos::OpenMode::Input); }),
            dos::kDiskNotReady);
  // Number 1 is B:, which SetUp leaves unmapped.
  EXPECT_EQ(ErrorOf([] { dos::SetCurrentDrive(1); }), dos::kDiskNotReady);
  EXPECT_EQ(ErrorOf([] { dos::Open(1, "C:\\..\\X", dos::OpenMode::Output); }),
            dos::kPathNotFound);
  EXPECT_EQ(ErrorOf([] { dos::Open(1, "NOFILE.DTA", dos::OpenMode::Input); }), dos::kFileNotFound);
  // The root is a directory and leaves no file name to open.
  EXPECT_EQ(ErrorOf([] { dos::Open(1, "C:\\", dos::OpenMode::Output); }), dos::kBadFileName);
  EXPECT_FALSE(dos::IsOpen(1));
}

TEST_F(DosFiles, StartsInTheHostDirectoryOrTheInstallDirectory) {
  // Outside every drive, no install directory: the root of C:.
  EXPECT_EQ(dos::CurrentDrive(), 2);
  EXPECT_EQ(dos::CurrentDirectory(2), "\\");
  // SetUp left the process in `outside`; loading the drive table moved it to the root of C:.
  EXPECT_EQ(HostCwd(), Canonical(driveC.path()));

  // Outside every drive, with the install directory: there.
  testing_support::MakeDirectories(driveC / "brodmark/scalepad");
  StartIn(outside.path());
  EXPECT_EQ(dos::CurrentDrive(), 2);
  EXPECT_EQ(dos::CurrentDirectory(2), "\\BRODMARK\\SCALEPAD");
  // The DOS side reports capitals while the host directory keeps its lower-case spelling.
  EXPECT_EQ(HostCwd(), Canonical(driveC / "brodmark/scalepad"));

  // Inside a drive: that drive and directory.
  testing_support::MakeDirectories(driveA / "Disk1");
  StartIn(driveA / "Disk1");
  EXPECT_EQ(dos::CurrentDrive(), 0);
  EXPECT_EQ(dos::CurrentDirectory(0), "\\DISK1");
  // The install directory exists by now, but it counts just for a start outside every drive. After
  // a start on A:, drive C: begins at its root.
  EXPECT_EQ(dos::CurrentDirectory(2), "\\");

  // A directory change on another drive leaves the host where it is; one
  // on the current drive, or a drive change, moves it.
  ASSERT_TRUE(dos::ChangeDirectory("C:\\BRODMARK"));
  EXPECT_EQ(HostCwd(), Canonical(driveA / "Disk1"));
  ASSERT_TRUE(dos::SetCurrentDrive(2));
  // Drive C: remembered the directory it was given while A: was current, and the host moves there
  // once C: becomes current.
  EXPECT_EQ(HostCwd(), Canonical(driveC / "brodmark"));
  ASSERT_TRUE(dos::ChangeDirectory("\\"));
  EXPECT_EQ(HostCwd(), Canonical(driveC.path()));
  EXPECT_EQ(ErrorOf([] { dos::ChangeDirectory("NOWHERE"); }), dos::kPathNotFound);
  // A refused change leaves the directory as it was.
  EXPECT_EQ(dos::CurrentDirectory(2), "\\");
}

// Records count from 1 and are 15 bytes long: record n starts at byte 15 * (n - 1), so four
// records make 60 bytes.
TEST_F(DosFiles, RandomRecords) {
  ASSERT_TRUE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Random, 15));
  EXPECT_EQ(dos::Length(1), 0);
  // Filled with other text first, so the check below proves that a read past the end overwrites
  // the buffer instead of leaving it alone.
  std::string buffer = "unchanged";
  ASSERT_TRUE(dos::GetRecord(1, 1, buffer));
  EXPECT_EQ(buffer, std::string(15, ' '));  // past the end: blanks
  EXPECT_EQ(dos::Length(1), 0);             // and the file does not grow
  ASSERT_TRUE(dos::PutRecord(1, 1, " 4"));
  // Longer than a record: the first 15 characters, " 150 LASERJET  ", are kept and the rest is cut
  // off. Without the cut it would run into record 3.
  ASSERT_TRUE(dos::PutRecord(1, 2, " 150 LASERJET  1 and more"));
  ASSERT_TRUE(dos::PutRecord(1, 3, "Ann"));
  ASSERT_TRUE(dos::PutRecord(1, 4, "06-15-1995 150 "));
  EXPECT_EQ(dos::Length(1), 60);
  // The short text is padded with blanks to 15, so nothing of the old "150 LASERJET" shows behind
  // it in the file compared below.
  ASSERT_TRUE(dos::PutRecord(1, 2, " 90"));  // a rewrite in place
  EXPECT_EQ(dos::Length(1), 60);
  ASSERT_TRUE(dos::GetRecord(1, 9, buffer));
  EXPECT_EQ(buffer, std::string(15, ' '));
  dos::Close(1);
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.DTA"),
            " 4             "
            " 90            "
            "Ann            "
            "06-15-1995 150 ");

  // The lower-case name finds the file that was created in capitals.
  ASSERT_TRUE(dos::Open(1, "scalepad.dta", dos::OpenMode::Random, 15));
  ASSERT_TRUE(dos::GetRecord(1, 3, buffer));
  EXPECT_EQ(buffer, "Ann            ");
  // Record 0 would lie before the start of the file, so it is refused. The line read after it is
  // refused because the file is open for records.
  EXPECT_EQ(ErrorOf([&] { dos::GetRecord(1, 0, buffer); }), dos::kBadRecordNumber);
  EXPECT_EQ(ErrorOf([&] { dos::ReadLine(1, buffer); }), dos::kBadFileMode);
}

TEST_F(DosFiles, FileNumbers) {
  WriteFile(driveA / "SCALEPAD.DTA", std::string(45, 'o'));
  // Three files at once, one of them on another drive named "A:name".
  ASSERT_TRUE(dos::Open(1, "scalepad.dta", dos::OpenMode::Random, 15));
  ASSERT_TRUE(dos::Open(2, "A:SCALEPAD.DTA", dos::OpenMode::Random, 15));
  ASSERT_TRUE(dos::Open(3, "brodmark.$$$", dos::OpenMode::Random, 15));
  std::string record;
  // Record 3 is bytes 30 to 44, the last full record of the 45-byte file. It also shows that
  // number 2 reads the file on A: and not the one of the same name on C:.
  ASSERT_TRUE(dos::GetRecord(2, 3, record));
  EXPECT_EQ(record, std::string(15, 'o'));
  EXPECT_EQ(ErrorOf([] { dos::Open(2, "OTHER", dos::OpenMode::Output); }),
            dos::kFileAlreadyOpen);
  // 16 is one past the highest file number, so the number is refused before the name matters.
  EXPECT_EQ(ErrorOf([] { dos::Open(16, "OTHER", dos::OpenMode::Output); }),
            dos::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([] { dos::Write(4, "x"); }), dos::kBadFileNameOrNumber);
  // Random mode needs a record length above zero.
  EXPECT_EQ(ErrorOf([] { dos::Open(4, "OTHER", dos::OpenMode::Random, 0); }),
            dos::kBadRecordLength);
  dos::CloseAll();
  for (int n = 1; n <= dos::kMaxFiles; ++n) EXPECT_FALSE(dos::IsOpen(n));
  // Opening for random access and closing again leaves an existing file's bytes alone.
  EXPECT_EQ(ReadFile(driveA / "SCALEPAD.DTA"), std::string(45, 'o'));
}

TEST_F(DosFiles, ReadLineTakesWholeLines) {
  // The CR sits at offset 4095, the 4096th byte. In one case the LF after it arrives with the next
  // buffer and still ends the line; in the other a "z" follows, so the CR is part of the text.
  const std::string longLine(4095, 'a');  // its CR is the last byte of a read buffer
  // What the cases pin down: CR LF or a lone LF ends a line, a lone CR is text, and byte 1A ends
  // the file even in the middle of a line, so "x\x1ay" gives just "x". A last line without an end
  // counts, and an empty file has no lines.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CD \\BRODMARK\\SCALEPAD\r\nSCALEPAD 0\r\n", {"CD \\BRODMARK\\SCALEPAD", "SCALEPAD 0"}},
      {"one\ntwo\n", {"one", "two"}},
      {"last line without end", {"last line without end"}},
      {"a\r\n\r\n  b, \"c\"; %d%\r\n\x1a" "after the end\r\n", {"a", "", "  b, \"c\"; %d%"}},
      {"x\x1ay\r\n", {"x"}},
      {"cr\rinside\r\n", {"cr\rinside"}},
      {"", {}},
      {longLine + "\r\nz", {longLine, "z"}},
      {longLine + "\rz", {longLine + "\rz"}},
  };
  for (const Case& test : cases) {
    // Printed with escapes so that the control characters can be seen, and cut to 40 bytes to keep
    // the 4095-byte cases short.
    SCOPED_TRACE(::testing::PrintToString(test.bytes.substr(0, 40)));
    WriteFile(driveC / "AUTOEXEC.BAT", test.bytes);
    ASSERT_TRUE(dos::Open(1, "C:\\AUTOEXEC.BAT", dos::OpenMode::Input));
    std::vector<std::string> lines;
    std::string line;
    // AtEnd has to be asked first: reading with nothing left is an error, not an empty line.
    while (!dos::AtEnd(1)) {
      ASSERT_TRUE(dos::ReadLine(1, line));
      lines.push_back(line);
    }
    EXPECT_EQ(lines, test.lines);
    // A marker: the failed read must leave the caller's string as it was.
    line = "kept";
    EXPECT_EQ(ErrorOf([&] { dos::ReadLine(1, line); }), dos::kInputPastEnd);
    EXPECT_EQ(line, "kept");
    // Frees number 1 for the next case, whose Open would otherwise fail with file already open.
    dos::Close(1);
  }
}

TEST_F(DosFiles, ReadItemTakesOneItem) {
  // Blanks around an item are dropped, and a comma or the line end finishes it. Quotes protect the
  // comma in "q,x"; a quote that is not closed ends with its line, giving "open quote". "last"
  // ends with the file and loses its trailing blanks.
  WriteFile(driveC / "ITEMS.TXT", "  abc , \"q,x\" ,12\r\n\"open quote\r\nlast  ");
  ASSERT_TRUE(dos::Open(1, "items.txt", dos::OpenMode::Input));
  std::vector<std::string> items;
  std::string item;
  while (!dos::AtEnd(1)) {
    ASSERT_TRUE(dos::ReadItem(1, item));
    items.push_back(item);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"abc", "q,x", "12", "open quote", "last"}));
  EXPECT_EQ(ErrorOf([&] { dos::ReadItem(1, item); }), dos::kInputPastEnd);
}

TEST_F(DosFiles, WriteAppendAndBinary) {
  ASSERT_TRUE(dos::Open(1, "OUT.TXT", dos::OpenMode::Output));
  ASSERT_TRUE(dos::Write(1, "line 1\r\n"));
  dos::Close(1);
  ASSERT_TRUE(dos::Open(1, "OUT.TXT", dos::OpenMode::Append));
  ASSERT_TRUE(dos::Write(1, "line 2\r\n"));
  // Records can be put into a file opened for records, not into one opened for appending text.
  EXPECT_EQ(ErrorOf([] { dos::PutRecord(1, 1, "x"); }), dos::kBadFileMode);
  ASSERT_TRUE(dos::Commit(1));
  dos::Close(1);
  EXPECT_EQ(ReadFile(driveC / "OUT.TXT"), "line 1\r\nline 2\r\n");

  ASSERT_TRUE(dos::Open(1, "OUT.TXT", dos::OpenMode::Input));
  // Two lines of 8 bytes each, 6 characters and CR LF.
  EXPECT_EQ(dos::Length(1), 16);
  std::string bytes;
  ASSERT_TRUE(dos::ReadBytes(1, 5, 100, bytes));
  EXPECT_EQ(bytes, "1\r\nline 2\r\n");
  EXPECT_EQ(ErrorOf([] { dos::WriteBytes(1, 0, "x"); }), dos::kBadFileMode);
  dos::Close(1);

  ASSERT_TRUE(dos::Open(2, "COPY.BIN", dos::OpenMode::Binary));
  // The second write starts exactly where the first ends, at 2048, which makes 2048 + 4 = 2052
  // bytes.
  ASSERT_TRUE(dos::WriteBytes(2, 0, std::string(2048, 'x')));
  ASSERT_TRUE(dos::WriteBytes(2, 2048, "tail"));
  EXPECT_EQ(dos::Length(2), 2052);
  dos::Close(2);
  EXPECT_EQ(ReadFile(driveC / "COPY.BIN"), std::string(2048, 'x') + "tail");
}

TEST_F(DosFiles, NamesDeleteLinkReplaceDirectories) {
  WriteFile(driveC / "scalepad.dta", "new");
  WriteFile(driveC / "SCALEPAD.BKK", "backup");
  // Link gives a file a second name and refuses to overwrite a name in use. The spelling does not
  // matter: scalepad.bkk collides with SCALEPAD.BKK.
  EXPECT_EQ(ErrorOf([] { dos::Link("SCALEPAD.DTA", "scalepad.bkk"); }),
            dos::kFileAlreadyExists);
  EXPECT_EQ(ErrorOf([] { dos::Link("MISSING.DTA", "OTHER.DTA"); }), dos::kFileNotFound);
  // Both names must be on the same drive.
  EXPECT_EQ(ErrorOf([] { dos::Link("SCALEPAD.DTA", "A:\\SCALEPAD.DTA"); }),
            dos::kRenameAcrossDisks);
  // None of the three refusals may have touched either file.
  EXPECT_EQ(ReadFile(driveC / "scalepad.dta"), "new");
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.BKK"), "backup");

  ASSERT_TRUE(dos::Delete("Scalepad.Bkk"));
  EXPECT_EQ(ErrorOf([] { dos::Delete("SCALEPAD.BKK"); }), dos::kFileNotFound);
  ASSERT_TRUE(dos::Link("SCALEPAD.DTA", "SCALEPAD.BKK"));
  EXPECT_EQ(ReadFile(driveC / "scalepad.dta"), "new");
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.BKK"), "new");

  // Replacing the second name leaves the first one's file alone.
  WriteFile(driveC / "BRODMARK.$$$", "merged");
  // Replace puts a different file under the name instead of writing into the old one. Writing into
  // it would also change scalepad.dta, which is the same file under its other name since the Link
  // above.
  ASSERT_TRUE(dos::Replace("brodmark.$$$", "SCALEPAD.BKK"));
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.BKK"), "merged");
  EXPECT_EQ(ReadFile(driveC / "scalepad.dta"), "new");
  EXPECT_FALSE(testing_support::FileExists(driveC / "BRODMARK.$$$"));

  ASSERT_TRUE(dos::MakeDirectory("c:\\brodmark"));
  // A directory that is already there is an error too, and the spelling does not hide it.
  EXPECT_EQ(ErrorOf([] { dos::MakeDirectory("C:\\BRODMARK"); }), dos::kPathFileAccessError);
  // One level is made at a time; a missing parent is not created on the way.
  EXPECT_EQ(ErrorOf([] { dos::MakeDirectory("C:\\NONE\\SUB"); }), dos::kPathNotFound);
  ASSERT_TRUE(dos::MakeDirectory("C:\\BRODMARK\\SCALEPAD"));
  EXPECT_TRUE(testing_support::FileExists(driveC / "BRODMARK/SCALEPAD"));
}

TEST_F(DosFiles, ReadOnlyFileOpensForReadingAndRefusesWrites) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; the fault "
                                      "injection test covers error 70 on a write";
  WriteFile(driveC / "SCALEPAD.DTA", std::string(15, 'r'));
  ASSERT_EQ(chmod((driveC / "SCALEPAD.DTA").c_str(), 0444), 0);
  // Random mode normally reads and writes, yet the open succeeds on a file of mode 0444. The
  // refusal comes with the first write.
  ASSERT_TRUE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Random, 15));
  std::string record;
  ASSERT_TRUE(dos::GetRecord(1, 1, record));
  EXPECT_EQ(record, std::string(15, 'r'));
  EXPECT_EQ(ErrorOf([] { dos::PutRecord(1, 1, "x"); }), dos::kPermissionDenied);
  // Output would empty the file, so here the open itself must fail; the bytes are compared below.
  EXPECT_EQ(ErrorOf([] { dos::Open(2, "SCALEPAD.DTA", dos::OpenMode::Output); }),
            dos::kPermissionDenied);
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.DTA"), std::string(15, 'r'));
}

// Only plain files are files: a FIFO, a socket or a directory is refused at
// once in every mode, and nothing waits on the FIFO.
TEST_F(DosFiles, OnlyPlainFilesOpen) {
  // Opening a FIFO normally waits for the other end. Nobody opens it here, so an open that waited
  // would hang the test.
  ASSERT_EQ(mkfifo((driveC / "FIFO.DTA").c_str(), 0644), 0);
  testing_support::MakeDirectories(driveC / "FOLDER.DTA");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = driveC / "SOCKET.DTA";
  // The path has to be shorter than sun_path so that a zero byte from the cleared structure still
  // ends it.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // bind is what creates the socket's entry in the folder.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const dos::OpenMode modes[] = {dos::OpenMode::Input,  dos::OpenMode::Output,
                                 dos::OpenMode::Append, dos::OpenMode::Create,
                                 dos::OpenMode::Random, dos::OpenMode::RandomRead,
                                 dos::OpenMode::Binary};
  for (const char* name : {"FIFO.DTA", "socket.dta", "FOLDER.DTA"}) {
    for (dos::OpenMode mode : modes) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(int(mode)));
      // Create insists on a name not in use, so it reports that the name exists, whatever kind of
      // entry it is.
      int expected = mode == dos::OpenMode::Create ? dos::kFileAlreadyExists : dos::kPathFileAccessError;
      EXPECT_EQ(ErrorOf([&] { dos::Open(1, name, mode, 15); }), expected);
      EXPECT_FALSE(dos::IsOpen(1));
    }
    // The entry is refused as the source of a replace and, below, as its target.
    EXPECT_EQ(ErrorOf([&] { dos::Replace(name, "OTHER.DTA"); }), dos::kPathFileAccessError);
    WriteFile(driveC / "NEW.TMP", "new");
    EXPECT_EQ(ErrorOf([&] { dos::Replace("NEW.TMP", name); }), dos::kPathFileAccessError);
  }
  close(sock);
  // Looks at the entry itself to show that the refused replaces left the FIFO in place.
  struct stat st;
  ASSERT_EQ(lstat((driveC / "FIFO.DTA").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A plain file whose medium is not there at the open (ENXIO, ENOMEDIUM and
// the like from the host) is a drive not ready in every mode.
TEST_F(DosFiles, AMediumNotThereAtTheOpenIsNotReady) {
  SKIP_WITHOUT_FAULT_INJECTION();
  WriteFile(driveC / "SCALEPAD.DTA", std::string(45, ' '));
  const dos::OpenMode modes[] = {dos::OpenMode::Input, dos::OpenMode::Output, dos::OpenMode::Append,
                                 dos::OpenMode::Random, dos::OpenMode::RandomRead, dos::OpenMode::Binary};
  for (int error : {ENXIO, ENOMEDIUM, EMEDIUMTYPE, ENODEV}) {
    // The settings take effect at fault::Reload, so they are set before it for each error.
    setenv("SCALEPAD_FAULT_OPEN_ERRNO", std::to_string(error).c_str(), 1);
    setenv("SCALEPAD_FAULT_OPEN_NAME", "scalepad.dta", 1);
    fault::Reload();
    for (dos::OpenMode mode : modes) {
      SCOPED_TRACE("errno " + std::to_string(error) + " mode " + std::to_string(int(mode)));
      EXPECT_EQ(ErrorOf([&] { dos::Open(1, "C:\\SCALEPAD.DTA", mode, 15); }), dos::kDiskNotReady);
      EXPECT_FALSE(dos::IsOpen(1));
    }
  }
  // SetUp does not clear these two, so without this and the Reload later tests would still fail to
  // open the file.
  unsetenv("SCALEPAD_FAULT_OPEN_ERRNO");
  unsetenv("SCALEPAD_FAULT_OPEN_NAME");
  fault::Reload();
  // Output mode empties a file that it opens. The 45 blanks still being there shows that the
  // failed open changed nothing.
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.DTA"), std::string(45, ' '));
}

mode_t ModeOf(const std::string& hostPath) {
  struct stat st {};
  // 07777 stands for a missing entry. It matches none of the expected modes, so a file that was
  // not made fails the comparison.
  return lstat(hostPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Under the user's umask: the folders the program makes for the user and a
// database it starts are private; other new files follow the umask; a
// replaced file keeps its mode.
TEST_F(DosFiles, NewFoldersAndFilesTakeTheirModes) {
  struct Case {
    mode_t umask, folder, database, other, replaced;
  };
  // Other files start from 0666 less the umask: 022 gives 0644, 077 gives 0600 and 0 gives 0666.
  // Folders and the database have the same private mode in each row.
  const Case cases[] = {{022, 0700, 0600, 0644, 0640}, {077, 0700, 0600, 0600, 0640}, {0, 0700, 0600, 0666, 0640}};
  for (const Case& k : cases) {
    // The tag is the umask in decimal, so 022 makes names such as F18 and DB18. It keeps the
    // rounds from meeting each other's files.
    const std::string tag = std::to_string(k.umask);
    SCOPED_TRACE("umask " + tag);
    // The umask belongs to the whole process. It is put back once everything is made and before
    // the modes are compared.
    mode_t saved = umask(k.umask);
    EXPECT_TRUE(dos::MakeDirectory("C:\\F" + tag));
    ASSERT_TRUE(dos::Open(1, "C:\\DB" + tag, dos::OpenMode::Random, 15));
    dos::Close(1);
    ASSERT_TRUE(dos::Open(1, "C:\\EX" + tag, dos::OpenMode::Output));
    dos::Close(1);
    WriteFile(driveC / ("OLD" + tag), "old");
    // Set outright, because the mode WriteFile leaves depends on the umask of the round.
    chmod((driveC / ("OLD" + tag)).c_str(), 0640);
    ASSERT_TRUE(dos::Open(1, "C:\\NEW" + tag, dos::OpenMode::Output));
    dos::Write(1, "new");
    dos::Close(1);
    // With umask 022 the new file has mode 0644, but under the name OLD18 it must end with the
    // 0640 of the file it replaces.
    EXPECT_TRUE(dos::Replace("C:\\NEW" + tag, "C:\\OLD" + tag));
    // Drive C: by default: a folder under the user's data folder, made now.
    const std::string data = outside / ("data" + tag);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Unset, not empty: an empty value would leave C: unmapped, while without one the reload makes
    // the default folder under XDG_DATA_HOME.
    unsetenv("SCALEPAD_DRIVE_C");
    drives::Reload();
    // C: goes back to the test's folder, which the next round's paths need.
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    drives::Reload();
    unsetenv("XDG_DATA_HOME");
    umask(saved);
    EXPECT_EQ(ModeOf(driveC / ("F" + tag)), k.folder);
    EXPECT_EQ(ModeOf(driveC / ("DB" + tag)), k.database);
    EXPECT_EQ(ModeOf(driveC / ("EX" + tag)), k.other);
    EXPECT_EQ(ModeOf(driveC / ("OLD" + tag)), k.replaced);
    EXPECT_EQ(ReadFile(driveC / ("OLD" + tag)), "new");
    // Both levels made on the way, scalepad and C inside it, have to be private.
    EXPECT_EQ(ModeOf(data + "/scalepad"), k.folder);
    EXPECT_EQ(ModeOf(data + "/scalepad/C"), k.folder);
  }
}

// Several host names for one DOS name: the one in capitals, else the first
// in byte order, whatever the spelling asked for; a replace lands on it.
TEST_F(DosFiles, OneSpellingRuleForEveryOperation) {
  WriteFile(driveC / "scalepad.dta", "lower");
  // "S" comes before "s" in byte order, so of these two Scalepad.Dta is chosen. The test needs a
  // host folder that tells names apart by case.
  WriteFile(driveC / "Scalepad.Dta", "mixed");
  const std::string c = Canonical(driveC.path());
  for (const char* asked : {"scalepad.dta", "SCALEPAD.DTA", "ScalePad.dtA"})
    EXPECT_EQ(dos::HostPath(asked).value_or(""), c + "/Scalepad.Dta") << asked;
  // Once the name in capitals exists it wins, even over a file spelt exactly as asked.
  WriteFile(driveC / "SCALEPAD.DTA", "upper");
  for (const char* asked : {"scalepad.dta", "Scalepad.Dta"})
    EXPECT_EQ(dos::HostPath(asked).value_or(""), c + "/SCALEPAD.DTA") << asked;
  ASSERT_TRUE(dos::Open(1, "scalepad.dta", dos::OpenMode::Input));
  std::string line;
  ASSERT_TRUE(dos::ReadLine(1, line));
  EXPECT_EQ(line, "upper");
  dos::Close(1);
  WriteFile(driveC / "NEW.TMP", "new");
  // A file spelt scalepad.dta exists, but the replace follows the same rule as a read and lands on
  // SCALEPAD.DTA.
  ASSERT_TRUE(dos::Replace("new.tmp", "scalepad.dta"));
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.DTA"), "new");
  EXPECT_EQ(ReadFile(driveC / "scalepad.dta"), "lower");
  EXPECT_EQ(ReadFile(driveC / "Scalepad.Dta"), "mixed");
  // Both spellings are one DOS name, which is in use, so the link is refused.
  EXPECT_EQ(ErrorOf([] { dos::Link("Scalepad.dta", "scalepad.DTA"); }), dos::kFileAlreadyExists);
}

// Records read a block at a time: writes are seen by later reads across
// block boundaries and at the end, and the file holds what was written.
TEST_F(DosFiles, RecordBlocksFollowTheWrites) {
  // A block holds 69905 whole records, or 1048575 bytes. Two blocks end with record 139810, and
  // the file goes on for 10190 more.
  const long count = 150000;  // a little over two blocks of 15-byte records
  std::string bytes;
  for (long r = 1; r <= count; ++r) {
    std::string record = std::to_string(r);
    record.resize(15, ' ');
    bytes += record;
  }
  WriteFile(driveC / "BIG.DTA", bytes);
  ASSERT_TRUE(dos::Open(1, "BIG.DTA", dos::OpenMode::Random, 15));
  std::string record;
  // The first record, the records on either side of both block boundaries, the last record, and
  // one past the end that reads as blanks.
  const long probes[] = {1, 69905, 69906, 139810, 139811, count, count + 3};
  for (long r : probes) {
    ASSERT_TRUE(dos::GetRecord(1, r, record));
    std::string expected = r <= count ? std::to_string(r) : "";
    expected.resize(15, ' ');
    EXPECT_EQ(record, expected) << r;
  }
  // All the writes come before the reads, so a block read earlier must not bring back its old
  // contents. Writing record 150003 leaves records 150001 and 150002 as a gap.
  for (long r : probes) ASSERT_TRUE(dos::PutRecord(1, r, "w" + std::to_string(r)));
  for (long r : probes) {
    ASSERT_TRUE(dos::GetRecord(1, r, record));
    std::string expected = "w" + std::to_string(r);
    expected.resize(15, ' ');
    EXPECT_EQ(record, expected) << r;
  }
  // Record 150001 read as past the end would be blanks. It now lies inside the file, so it has the
  // zero bytes with which the host fills a gap.
  ASSERT_TRUE(dos::GetRecord(1, count + 1, record));
  EXPECT_EQ(record, std::string(15, '\0'));  // the gap left by the last write
  dos::Close(1);
  std::string now = ReadFile(driveC / "BIG.DTA");
  ASSERT_EQ(now.size(), std::size_t(15 * (count + 3)));
  // Byte 15 * 69905 is the start of record 69906, the first of the second block. Record 3, checked
  // next, was not written and keeps its number.
  EXPECT_EQ(now.substr(15 * 69905, 15), "w69906         ");
  EXPECT_EQ(now.substr(15 * 2, 15), "3              ");
}

// The diskette's database is read and never written or made.
TEST_F(DosFiles, RandomReadNeitherWritesNorCreates) {
  // Random mode would have made the missing file; RandomRead reports it instead.
  EXPECT_EQ(ErrorOf([] { dos::Open(1, "A:SCALEPAD.DTA", dos::OpenMode::RandomRead, 15); }),
            dos::kFileNotFound);
  EXPECT_FALSE(testing_support::FileExists(driveA / "SCALEPAD.DTA"));
  WriteFile(driveA / "SCALEPAD.DTA", std::string(15, 'd'));
  ASSERT_TRUE(dos::Open(1, "A:SCALEPAD.DTA", dos::OpenMode::RandomRead, 15));
  std::string record;
  ASSERT_TRUE(dos::GetRecord(1, 1, record));
  EXPECT_EQ(record, std::string(15, 'd'));
  // Record 2 would lengthen the file. The write is refused although the file's mode may allow it.
  EXPECT_EQ(ErrorOf([] { dos::PutRecord(1, 2, "x"); }), dos::kPermissionDenied);
  dos::Close(1);
  EXPECT_EQ(ReadFile(driveA / "SCALEPAD.DTA"), std::string(15, 'd'));
}

// A file the user may not write is write protected for a replace too: it
// keeps its bytes and its mode. Root may write anything, so as root the
// replace runs in a child that is an unprivileged user.
TEST_F(DosFiles, AReplaceOverAReadOnlyFileIsWriteProtected) {
  WriteFile(driveC / "SCALEPAD.DTA", "old");
  WriteFile(driveC / "NEW.TMP", "new");
  const uid_t nobody = 65534;
  // The folder itself, the empty name in the list, is handed over too. The child can then rename
  // files in it, so a refusal has to come from the target's mode.
  if (geteuid() == 0) {
    for (const char* name : {"", "/SCALEPAD.DTA", "/NEW.TMP"})
      ASSERT_EQ(chown((driveC.path() + name).c_str(), nobody, nobody), 0);
  }
  // The host's rename looks at the folder's permissions, not at the mode of the file it replaces.
  // The DOS layer therefore has to check the target itself.
  ASSERT_EQ(chmod((driveC / "SCALEPAD.DTA").c_str(), 0444), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Groups first and the user last: after setuid the process may no longer change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(100);
    // The DOS error travels as the exit code, with 0 if the replace went through and 100 kept for
    // a failed change of user. _exit skips the child's destructors, which would work on folders
    // the parent still uses.
    _exit(ErrorOf([] { dos::Replace("NEW.TMP", "SCALEPAD.DTA"); }));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), dos::kPermissionDenied);
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.DTA"), "old");
  EXPECT_EQ(ReadFile(driveC / "NEW.TMP"), "new");
  struct stat st;
  ASSERT_EQ(stat((driveC / "SCALEPAD.DTA").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(DosFiles, StateCarriesDrivesAndDirectories) {
  testing_support::MakeDirectories(driveC / "Brodmark/Scalepad");
  testing_support::MakeDirectories(driveA / "disk");
  // A: is not the current drive here, so this sets its remembered directory without moving the
  // host.
  ASSERT_TRUE(dos::ChangeDirectory("A:\\DISK"));
  ASSERT_TRUE(dos::ChangeDirectory("C:\\BRODMARK\\SCALEPAD"));
  ASSERT_TRUE(dos::SetCurrentDrive(0));
  drives::SetStartFolder("/home/ann/letters");
  // The state holds the current drive, the directories of A: and C:, and the start folder. The
  // steps below undo these and load them again.
  std::string state = dos::SaveDosState();

  StartIn(outside.path());  // a new program: the start-up state
  drives::SetStartFolder(outside.path());
  ASSERT_EQ(dos::CurrentDrive(), 2);
  // A state is taken whole or not at all when it is malformed. In "drive=A\nA=..\..\n" the first
  // line is good, but the second spoils it and the current drive stays C:. A start folder that is
  // not an absolute path is refused as well.
  for (const char* bad : {"", "garbage", "drive=Z\n", "drive=A\nA=..\\..\n", "drive=A\nQ=\\\n",
                          "drive=A\nstart=letters\n"}) {
    dos::LoadDosState(bad);
    EXPECT_EQ(dos::CurrentDrive(), 2) << bad;
    EXPECT_EQ(dos::CurrentDirectory(0), "\\") << bad;
    EXPECT_EQ(drives::StartFolder(), outside.path()) << bad;
  }
  dos::LoadDosState(state);
  EXPECT_EQ(drives::StartFolder(), "/home/ann/letters") << "where relative printer ports are taken from";
  EXPECT_EQ(dos::CurrentDrive(), 0);
  EXPECT_EQ(dos::CurrentDirectory(0), "\\DISK");
  EXPECT_EQ(dos::CurrentDirectory(2), "\\BRODMARK\\SCALEPAD");
  // Loading the state also moves the host working directory to that of the current drive.
  EXPECT_EQ(HostCwd(), Canonical(driveA / "disk"));

  // A directory that has gone since is refused; the rest still applies.
  ASSERT_EQ(rmdir((driveA / "disk").c_str()), 0);
  StartIn(outside.path());
  dos::LoadDosState(state);
  EXPECT_EQ(dos::CurrentDrive(), 0);
  // A: is still made the current drive and falls back to its root, the state a new program starts
  // with.
  EXPECT_EQ(dos::CurrentDirectory(0), "\\");
  EXPECT_EQ(dos::CurrentDirectory(2), "\\BRODMARK\\SCALEPAD");
}

#ifdef SCALEPAD_FAULT_INJECTION
TEST_F(DosFiles, FaultInjectionFailsTheNthDiskChange) {
  const std::string log = outside / "faults.log";
  // Changes count from 1 and the fourth fails with code 70. The numbers behind the calls below are
  // this count.
  setenv("SCALEPAD_FAULT_AT", "4", 1);
  setenv("SCALEPAD_FAULT_CODE", "70", 1);
  setenv("SCALEPAD_FAULT_LOG", log.c_str(), 1);
  fault::Reload();
  // Written straight to the host, past the DOS layer, so it does not count.
  WriteFile(driveC / "SCALEPAD.DTA", "");
  std::string record;
  ASSERT_TRUE(dos::Open(1, "SCALEPAD.DTA", dos::OpenMode::Random, 15));  // 1
  ASSERT_TRUE(dos::GetRecord(1, 1, record));                             // not counted
  ASSERT_TRUE(dos::PutRecord(1, 1, " 4"));                               // 2
  ASSERT_TRUE(dos::PutRecord(1, 4, "06-15-1995 150"));                   // 3
  EXPECT_EQ(ErrorOf([] { dos::PutRecord(1, 5, "06-16-1995 151"); }),   // 4 fails
            dos::kPermissionDenied);
  // The fault strikes once: the count goes on past it and the next change succeeds.
  ASSERT_TRUE(dos::Commit(1));  // 5
  dos::Close(1);
  ASSERT_TRUE(dos::Link("SCALEPAD.DTA", "SCALEPAD.BAK"));  // 6
  // Record 4 ends at byte 60. Had the failed put written record 5, there would be 75 bytes.
  EXPECT_EQ(ReadFile(driveC / "SCALEPAD.BAK").size(), 60u);
  // The failed change is logged like the others, while the read of record 1 is absent.
  EXPECT_EQ(ReadFile(log),
            "1 open SCALEPAD.DTA\n"
            "2 put SCALEPAD.DTA\n"
            "3 put SCALEPAD.DTA\n"
            "4 put SCALEPAD.DTA\n"
            "5 commit SCALEPAD.DTA\n"
            "6 link SCALEPAD.DTA\n");
  // The count runs on in a program loaded in place.
  EXPECT_NE(dos::SaveDosState().find("faults=6"), std::string::npos);
}

TEST_F(DosFiles, FaultInjectionCodesAndCrash) {
  for (int code : {61, 71, 72}) {
    // The open is change 1 and the write is change 2, so the write fails. The file stays empty,
    // since Output had just emptied it.
    setenv("SCALEPAD_FAULT_AT", "2", 1);
    setenv("SCALEPAD_FAULT_CODE", std::to_string(code).c_str(), 1);
    fault::Reload();
    ASSERT_TRUE(dos::Open(1, "OUT.TXT", dos::OpenMode::Output));
    EXPECT_EQ(ErrorOf([] { dos::Write(1, "lost"); }), code);
    dos::Close(1);
    EXPECT_EQ(ReadFile(driveC / "OUT.TXT"), "");
  }
  // Leaves the crash as the one fault to come.
  unsetenv("SCALEPAD_FAULT_AT");
  setenv("SCALEPAD_CRASH_AT", "3", 1);
  fault::Reload();
  // Runs in a child process, which the crash ends with code 99. The open and the first write are
  // changes 1 and 2 and the second write is the third; reaching _Exit(0) would mean that no crash
  // came.
  EXPECT_EXIT(
      {
        dos::Open(1, "CRASH.TXT", dos::OpenMode::Output);
        dos::Write(1, "first ");
        dos::Write(1, "second");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(99), "");
  // The crash comes before the third change is made. The first write is in the file although
  // neither Close nor Commit ran.
  EXPECT_EQ(ReadFile(driveC / "CRASH.TXT"), "first ");
}
#endif

}  // namespace
