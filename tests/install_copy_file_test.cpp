// The file copier, in-process over temporary drives: its pieces and block
// counter, the long copy line, its own error lines and the fatal end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/in_process.h"
#include "install/install.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/fault_injection.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"
#include "tests/support/link_swapper.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Temporary folders stand in for drives A and C, and scratch_ holds the script, the snapshots and
// the log of disk changes. A test calls Start, then Copy, and checks the returned status, the
// copied bytes, the screen rows and the logged writes.
class CopyFileTest : public ::testing::Test {
 protected:
  void Start(const std::string& script, const std::map<std::string, std::string>& settings = {}) {
    WriteFile(scratch_ / "script", script);
    // A test may call Start several times, so a fault set for an earlier case is cleared before
    // the next settings are applied.
    unsetenv("SCALEPAD_FAULT_AT");
    unsetenv("SCALEPAD_FAULT_CODE");
    testing_support::HeadlessStart start{.script = scratch_ / "script",
                                         .snapshots = scratch_.path(),
                                         .program = "TEST.EXE",
                                         .settings = {{"SCALEPAD_DRIVE_A", a_.path()},
                                                      {"SCALEPAD_DRIVE_B", ""},
                                                      {"SCALEPAD_DRIVE_C", c_.path()},
                                                      {"SCALEPAD_FAULT_LOG", scratch_ / "faults"}}};
    // The caller's settings are added after the defaults; the fault cases use this to choose which
    // disk change fails and with what code.
    start.settings.insert(start.settings.end(), settings.begin(), settings.end());
    testing_support::StartHeadless(start);
    NewPanelScreen();
    DisplayOn();
  }
  void TearDown() override {
    // The variables go before the reload, so that the fault module starts the next test without a
    // fault or a log left from this one.
    for (const char* name : {"SCALEPAD_FAULT_LOG", "SCALEPAD_FAULT_AT", "SCALEPAD_FAULT_CODE"}) unsetenv(name);
    fault::Reload();
  }
  int Copy(const std::string& source, const std::string& destination) {
    PanelParameters panel;
    // The copy line appears on row 16, with the block counter on the row below unless the line has
    // to be split.
    panel.boxRow = 16;
    return CopyFile(source, destination, panel, 1);
  }
  // The "write" operations that reached the file, one per piece.
  int Writes(const std::string& dosName) {
    std::istringstream log(ReadFile(scratch_ / "faults"));
    std::string n, what, name;
    int count = 0;
    // Each log entry is read as three words split at blanks, so this works only for names without
    // spaces, as all names here are.
    while (log >> n >> what >> name)
      if (what == "write" && name == dosName) ++count;
    return count;
  }
  static std::string Row(int row) {
    std::string text;
    // Columns count from 1 but the string from 0, so column 31 is found at index 30.
    for (int column = 1; column <= 80; ++column) {
      int c = bios::ReadCharacter(row, column);
      text += c < 0 ? '?' : static_cast<char>(c);
    }
    return text;
  }
  TempDir scratch_, a_, c_;
};

// The bytes repeat every 256, but i / 2048 shifts each 2048-byte piece by one: byte 0 is 0 and
// byte 2048 is 1. A piece that is lost, repeated or out of order therefore changes the result.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 2048) % 256);
  return bytes;
}

TEST_F(CopyFileTest, PiecesAndBlockCounter) {
  struct Case {
    size_t size;
    int pieces;
    std::string counter;  // what row 17 shows from column 31 when done
  };
  // A piece holds up to 2048 bytes: 5000 bytes take 2048 + 2048 + 904, and 6145 take three full
  // pieces and one byte. An empty file still takes one write, and an exact multiple adds no empty
  // piece. The counter ends one below the number of pieces, but never under 1.
  const Case cases[] = {
      {0, 1, " working on block 1 "},    {2047, 1, " working on block 1 "},
      {2048, 1, " working on block 1 "}, {4096, 2, " working on block 1 "},
      {5000, 3, " working on block 2 "}, {6145, 4, " working on block 3 "},
  };
  Start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Every case has its own file name, so Writes counts only the pieces of that case although all
    // cases share one log.
    const std::string name = "F" + std::to_string(c.size) + ".BIN";
    WriteFile(a_ / name, Pattern(c.size));
    // The old destination is longer than any source here, so a copy that failed to cut it off
    // would leave a tail and fail the comparison.
    WriteFile(c_ / name, "an older, longer file that the copy must replace entirely " + Pattern(9000));
    EXPECT_EQ(Copy("A:\\" + name, "C:\\" + name), 0);
    EXPECT_EQ(ReadFile(c_ / name), Pattern(c.size));
    EXPECT_EQ(Writes("C:\\" + name), c.pieces);
    const std::string line = "copying \"A:\\" + name + "\" to \"C:\\" + name + "\"";
    EXPECT_NE(Row(16).find(line), std::string::npos) << Row(16);
    EXPECT_EQ(Row(17).substr(30, c.counter.size()), c.counter);
  }
}

// Installing from the install directory itself names every file twice.
TEST_F(CopyFileTest, SourceAndDestinationTheSameFileStayWhole) {
  WriteFile(c_ / "BRODMARK/SCALEPAD/README.TXT", Pattern(5000));
  Start("");
  // The two names differ only in case and lead to one file. Emptying the destination before
  // reading the source would destroy the contents.
  EXPECT_EQ(Copy("C:\\BRODMARK\\SCALEPAD\\README.TXT", "C:\\brodmark\\scalepad\\readme.txt"), 0);
  EXPECT_EQ(ReadFile(c_ / "BRODMARK/SCALEPAD/README.TXT"), Pattern(5000));
}

TEST_F(CopyFileTest, LongCopyLineIsSplitAndCounterMovesDown) {
  const std::string folder = "INSTALL\\DISKETTE\\VERSION2\\PROGRAMS";
  testing_support::MakeDirectories(a_ / "INSTALL/DISKETTE/VERSION2/PROGRAMS");
  WriteFile(a_ / "INSTALL/DISKETTE/VERSION2/PROGRAMS/MANUAL.TXT", Pattern(3000));
  testing_support::MakeDirectories(c_ / "BRODMARK/SCALEPAD");
  Start("");
  const std::string source = "A:\\" + folder + "\\MANUAL.TXT";
  const std::string destination = "C:\\BRODMARK\\SCALEPAD\\MANUAL.TXT";
  // The whole line would take 95 characters. This guards the test itself: with shorter names the
  // line would not be split and the checks below would mean nothing.
  ASSERT_GT(("copying \"" + source + "\" to \"" + destination + "\"").size(), 75u);
  EXPECT_EQ(Copy(source, destination), 0);
  EXPECT_EQ(ReadFile(c_ / "BRODMARK/SCALEPAD/MANUAL.TXT"), Pattern(3000));
  const std::string first = "copying \"" + source + "\" to ...";
  EXPECT_NE(Row(16).find(first), std::string::npos) << Row(16);
  EXPECT_NE(Row(17).find("\"" + destination + "\""), std::string::npos) << Row(17);
  EXPECT_EQ(Row(17).find("working"), std::string::npos);
  // The destination now fills row 17, so the counter moves to row 18. 3000 bytes make two pieces,
  // which leaves it at block 1.
  EXPECT_EQ(Row(18).substr(30, 19), " working on block 1");
}

TEST_F(CopyFileTest, ErrorsTheUserCanMend) {
  SKIP_WITHOUT_FAULT_INJECTION();
  WriteFile(a_ / "README.TXT", Pattern(100));
  struct Case {
    const char* source;
    const char* faultAt;  // the disk change that fails, "" for none
    const char* faultCode;
    int status;
    std::string line;
  };
  // Disk changes of one copy: 1 creating the destination, 2 opening it for
  // the pieces, 3 the first piece.
  const Case cases[] = {
      {"A:\\MISSING.TXT", "", "", 53, " could not find \"A:\\MISSING.TXT\" "},
      {"B:\\README.TXT", "", "", 71, " drive \"B\" not ready  --  is the drive door shut? "},
      {"A:\\README.TXT", "1", "70", 70, " drive \"C\" is write protected! "},
      {"A:\\README.TXT", "3", "61", 61, "drive \"C\" is full!"},
      {"A:\\README.TXT", "2", "71", 71, " drive \"C\" not ready  --  is the drive door shut? "},
      {"A:\\README.TXT", "3", "72", 72, " disk media error! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting again for each case makes the count of disk changes begin at 1 again. The Enter
    // answers the prompt under the error line.
    Start("key Enter\n", {{"SCALEPAD_FAULT_AT", c.faultAt}, {"SCALEPAD_FAULT_CODE", c.faultCode}});
    EXPECT_EQ(Copy(c.source, "C:\\README.TXT"), c.status);
    // Error lines are centered on column 41: " disk media error! " has 19 characters, 19 / 2 is 9,
    // and so it starts in column 32.
    const int column = 41 - static_cast<int>(c.line.size()) / 2;
    EXPECT_EQ(Row(29).substr(column - 1, c.line.size()), c.line);
    EXPECT_EQ(Row(30).substr(27, 27), " press any key to continue ");
  }
}

TEST_F(CopyFileTest, AnyOtherErrorEndsTheProgramInTextMode) {
  WriteFile(a_ / "README.TXT", Pattern(100));
  // The fatal path ends the process, so it runs in a child. The exit code 1 after Copy tells a
  // plain return apart from the expected end with 0, and the snapshot file outlives the child for
  // the check below.
  EXPECT_EXIT(
      {
        Start("snapshot fatal\nkey Enter\n");
        Copy("A:\\README.TXT", "C:\\NO\\SUCH\\README.TXT");
        std::exit(1);  // not reached: CopyFile ends the program
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(testing_support::SnapshotShows(scratch_.path(), "fatal", "err in CopyFile = 76"));
}

// A FIFO among the files to copy is not a file: the copy ends with its
// message at once instead of waiting for a writer that never comes.
TEST_F(CopyFileTest, AFifoAmongTheFilesEndsWithAMessage) {
  ASSERT_EQ(mkfifo((a_ / "README.TXT").c_str(), 0644), 0);
  // RunProgram turns the program's end into a returned status, so this fatal path can run inside
  // the test process.
  int status = control::RunProgram([&] {
    Start("snapshot fatal\nkey Enter\n");
    Copy("A:\\README.TXT", "C:\\README.TXT");
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(testing_support::SnapshotShows(scratch_.path(), "fatal", "err in CopyFile = 75"));
  EXPECT_FALSE(testing_support::FileExists(c_ / "README.TXT"));
}

// The file on the diskette swapped for a link to a private file outside
// the drives, back and forth, during a few hundred copies: the private
// bytes never reach drive C:.
TEST_F(CopyFileTest, ALinkSwappedInForTheSourceIsNeverFollowed) {
  TempDir outside;
  WriteFile(outside / "secret", "private bytes");
  chmod((outside / "secret").c_str(), 0600);
  WriteFile(a_ / "README.TXT", Pattern(5000));
  // SWAP is a link to the outside file and trades places with README.TXT while the copies run, so
  // the source name leads now to one and now to the other.
  ASSERT_EQ(symlink((outside / "secret").c_str(), (a_ / "SWAP").c_str()), 0);
  int escapes = 0, copies = 0;
  {
    testing_support::LinkSwapper swapper(a_ / "README.TXT", a_ / "SWAP");
    for (int run = 0; swapper.MoreRounds(run); ++run) {
      // A round that meets the link may end the program; RunProgram catches that and the loop goes
      // on.
      control::RunProgram([&] {
        Start("key Enter\n");
        Copy("A:\\README.TXT", "C:\\README.TXT");
      });
      std::string copied = testing_support::FileExists(c_ / "README.TXT") ? ReadFile(c_ / "README.TXT") : "";
      // Pattern can't contain this word, because its neighboring bytes differ by 7 or 8 modulo 256
      // while "p" and "r" differ by 2.
      if (copied.find("private") != std::string::npos) ++escapes;
      if (copied == Pattern(5000)) ++copies;
      // The copy is removed so that a later round that writes nothing can't be counted by an old
      // file.
      unlink((c_ / "README.TXT").c_str());
    }
    EXPECT_GT(swapper.swaps(), 100);
  }
  EXPECT_EQ(escapes, 0);
  // At least one whole copy must succeed, or a copier that refused every round would pass as well.
  EXPECT_GT(copies, 0);
}

}  // namespace
