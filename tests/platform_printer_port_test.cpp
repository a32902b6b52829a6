// Printer ports: status and output of file, program and spooler ports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <utime.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <set>

#include "platform/dos/dos_errors.h"
#include "platform/dos/drives.h"
#include "platform/printer/printer_port.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Drives the printer ports through SetJobType, Write, EndJob and Status, with environment
// variables pointing each port at a file, a folder, a program or the spooler. Write calls gather a
// job and EndJob completes it, so the tests inspect the destination after that call, and ErrorOf
// collects any DOS error raised on the way. The fixture gives each test its own folders and clears
// the port settings. Scripts placed on PATH play the part of the spooler's commands, and
// ports::Reload follows a change to PATH, the home folders or the spooler's state.
constexpr int kReady = 0x90;
// Bit 0x10, which says the printer is selected, is set in 0x90 and clear in 0x09.
constexpr int kNotReady = 0x09;

// Environment variables belong to the whole process, so what a test changes in PATH and the home
// folders is saved here and put back, or later tests would inherit it.
class PrinterPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may not survive the setenv calls that
    // follow.
    savedPath = path != nullptr ? path : "/usr/bin:/bin";
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* value = std::getenv(name)) savedHome[name] = value;
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    for (const char* name :
         {"SCALEPAD_LPT1", "SCALEPAD_LPT2", "SCALEPAD_LPT3", "SCALEPAD_COM1", "SCALEPAD_COM2"})
      unsetenv(name);
    // Both reloads come after the environment is prepared, so each test starts from these settings
    // and not from those of the test before it.
    drives::Reload();
    ports::Reload();
  }
  void TearDown() override {
    ports::Reload();
    setenv("PATH", savedPath.c_str(), 1);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      // A name missing from the map was unset at the start, so it is unset again; setting it to an
      // empty string would be a different state.
      if (savedHome.count(name)) setenv(name, savedHome[name].c_str(), 1);
      else unsetenv(name);
    }
  }
  // Puts an executable script on a PATH of its own (plus the system's).
  void FakeProgram(const std::string& name, const std::string& script) {
    WriteFile(bin / name, "#!/bin/sh\n" + script);
    // Without execute permission a search of PATH would not run the script.
    ASSERT_EQ(chmod((bin / name).c_str(), 0755), 0);
    // The fake's folder comes first and so hides a real command of the same name; the system
    // folders stay because the scripts need commands such as cat. PATH is replaced, not extended,
    // so repeated calls do not lengthen it.
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
  }
  // Runs the operation while a trap is in place and reads the code before the trap goes out of
  // scope. The tests take 0 to mean that no error was raised.
  template <typename Operation>
  int ErrorOf(Operation operation) {
    dos::ErrorTrap trap;
    operation();
    return trap.code;
  }

  std::string savedPath;
  std::map<std::string, std::string> savedHome;
  TempDir driveC, out, bin, home;
};

TEST_F(PrinterPorts, FilePortIsReplacedByEachCompleteJob) {
  WriteFile(out / "printer.prn", "old job|");
  setenv("SCALEPAD_LPT2", (out / "printer.prn").c_str(), 1);
  EXPECT_EQ(ports::Status(ports::kLpt2), kReady);
  std::string big;
  for (int i = 0; i < 100000; ++i) big += char('a' + i % 26);  // more than one buffer
  // The literal is split because a hex escape takes all the hex digits that follow: written
  // together, the E would become part of the number.
  ASSERT_TRUE(ports::Write(ports::kLpt2, "\x1b" "E"));
  // Sends the 100000 bytes in 100 pieces and looks at the file after each one, so a port that
  // wrote through early would be caught at that piece.
  for (size_t at = 0; at < big.size(); at += 1000) {
    ASSERT_TRUE(ports::Write(ports::kLpt2, big.substr(at, 1000)));
    ASSERT_EQ(ReadFile(out / "printer.prn"), "old job|") << "replaced only when the job is complete";
  }
  ASSERT_TRUE(ports::Write(ports::kLpt2, "\f"));
  EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kLpt2); }), 0);
  EXPECT_EQ(ReadFile(out / "printer.prn"), "\x1b" "E" + big + "\f");
  // A second job replaces the first and is not added to it.
  ASSERT_TRUE(ports::Write(ports::kLpt2, "second"));
  ports::EndJob(ports::kLpt2);
  EXPECT_EQ(ReadFile(out / "printer.prn"), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1) << "nothing left beside it";
}

// A folder port: each job a new file named by date, time and number, with
// the extension of its type; a link planted under the next name is passed by.
TEST_F(PrinterPorts, FolderPortMakesANewFileForEachJob) {
  std::string folder = out / "made/on first use";
  // The folder does not exist yet, so the trailing slash is the one sign that the setting names a
  // folder and not a file.
  setenv("SCALEPAD_LPT3", (folder + "/").c_str(), 1);
  EXPECT_EQ(ports::Status(ports::kLpt3), kReady) << "a folder yet to be made";
  ports::SetJobType(ports::kLpt3, ports::JobType::Pdf);
  ASSERT_TRUE(ports::Write(ports::kLpt3, "%PDF one"));
  ports::EndJob(ports::kLpt3);
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  // A link where the next job would go, pointing at a file it must not touch.
  std::string first = std::filesystem::directory_iterator(folder)->path().string();
  // Cuts the last five characters, "1.pdf", and puts "2.pdf" in their place, which keeps the date
  // and time of the first job.
  std::string planted = first.substr(0, first.size() - 5) + "2.pdf";
  WriteFile(out / "victim", "keep");
  ASSERT_EQ(symlink((out / "victim").c_str(), planted.c_str()), 0);
  ports::SetJobType(ports::kLpt3, ports::JobType::EscP);
  ASSERT_TRUE(ports::Write(ports::kLpt3, "\x1b@two"));
  ports::EndJob(ports::kLpt3);
  ports::SetJobType(ports::kLpt3, ports::JobType::Pdf);
  ASSERT_TRUE(ports::Write(ports::kLpt3, "%PDF three"));
  ports::EndJob(ports::kLpt3);
  EXPECT_EQ(ReadFile(out / "victim"), "keep");

  std::map<std::string, std::string> jobs;
  // Links are left out because reading one would return the victim's contents and count it as a
  // fourth job.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!entry.is_symlink()) jobs[entry.path().filename().string()] = ReadFile(entry.path().string());
  ASSERT_EQ(jobs.size(), 3u);
  std::set<std::string> contents;
  for (const auto& [name, bytes] : jobs) {
    SCOPED_TRACE(name);
    // SCALEPAD-YYYY-MM-DD-HHMMSS-N.ext
    std::string shape = name;
    // Turns each digit into 9 so that names can be compared whatever the time. The fixed part is
    // 27 characters: 9 for "SCALEPAD-", 5 for the year, 3 each for month and day, and 7 for the
    // time, dashes included.
    for (char& c : shape)
      if (c >= '0' && c <= '9') c = '9';
    EXPECT_EQ(shape.substr(0, 27), "SCALEPAD-9999-99-99-999999-");
    EXPECT_TRUE(shape.substr(27) == "9.pdf" || shape.substr(27) == "9.prn") << name;
    // Holds both ways: the ESC/P job has the extension .prn, and no other job has it.
    EXPECT_EQ(name.substr(name.size() - 4) == ".prn", bytes == "\x1b@two");
    contents.insert(bytes);
  }
  EXPECT_EQ(contents, (std::set<std::string>{"%PDF one", "\x1b@two", "%PDF three"}));
}

TEST_F(PrinterPorts, UnmappedOrUnwritablePortsAreNotReady) {
  setenv("SCALEPAD_LPT3", "", 1);
  setenv("SCALEPAD_COM1", (out / "no such folder/x.prn").c_str(), 1);
  setenv("SCALEPAD_LPT2", "|no-such-printer-program-here", 1);
  // Covers an empty setting, a file in a missing folder, a port with no setting, a program that
  // cannot be found and a number that is no port. The casts give the list a single element type.
  for (int port : {int(ports::kLpt3), int(ports::kCom1), int(ports::kCom2), int(ports::kLpt2), 7}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(ports::Status(port), kNotReady);
    EXPECT_EQ(ports::Status(port) & 0x10, 0);  // not selected
  }
  EXPECT_EQ(ErrorOf([] { ports::Write(ports::kLpt3, "x"); }), dos::kDeviceFault);
  // Write and EndJob share one trap here, so the test does not depend on which of them reports the
  // fault.
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kCom1, "x");
              ports::EndJob(ports::kCom1);
            }),
            dos::kDeviceFault);
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kLpt2, "x");
              ports::EndJob(ports::kLpt2);
            }),
            dos::kDeviceFault);
}

TEST_F(PrinterPorts, ProgramPortRunsWithoutAShell) {
  // Blanks inside quotes and shell characters reach the program as they stand.
  const std::string spaced = out / "a b.txt";
  // A shell would run the command in parentheses and end the command at the semicolon; here it all
  // has to arrive as a plain file name.
  const std::string odd = out / "$(touch gotcha);x";
  // One name is in double quotes and the other in single quotes, so both kinds are tried. tee
  // copies its input to each named file, which makes every argument visible.
  setenv("SCALEPAD_COM2", ("|tee \"" + spaced + "\" '" + odd + "'").c_str(), 1);
  EXPECT_EQ(ports::Status(ports::kCom2), kReady);
  ASSERT_TRUE(ports::Write(ports::kCom2, "%!PS\n"));
  ASSERT_TRUE(ports::Write(ports::kCom2, "showpage\n"));
  EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kCom2); }), 0);
  EXPECT_EQ(ReadFile(spaced), "%!PS\nshowpage\n");
  EXPECT_EQ(ReadFile(odd), "%!PS\nshowpage\n");

  setenv("SCALEPAD_COM1", "|false", 1);
  ports::Reload();
  // false starts but ends with a failure status, which is a different error from the device fault
  // of a program that cannot be found.
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kCom1, "x");
              ports::EndJob(ports::kCom1);
            }),
            dos::kDeviceIoError);
}

TEST_F(PrinterPorts, FirstPortDefaultsToTheSpoolerOrTheDocumentsFolder) {
  // No spooler: the folder SCALEPAD in the documents folder user-dirs.dirs names.
  setenv("PATH", bin.path().c_str(), 1);
  // Points the home folder at a temporary one, so the jobs do not land in the user's own
  // documents.
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  std::filesystem::create_directories(home / "config");
  // The value contains $HOME as text, so the port has to put in the home folder itself.
  WriteFile(home / "config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kReady);
  ASSERT_TRUE(ports::Write(ports::kLpt1, "     a help page\r\n\f"));
  ports::EndJob(ports::kLpt1);
  auto jobs = std::filesystem::directory_iterator(home / "Papers/SCALEPAD");
  // An empty folder gives the end iterator, which must not be dereferenced below.
  ASSERT_NE(jobs, std::filesystem::directory_iterator());
  EXPECT_EQ(jobs->path().extension(), ".txt");
  EXPECT_EQ(ReadFile(jobs->path().string()), "     a help page\r\n\f");
  // Without that file: ~/Documents.
  std::filesystem::remove(home / "config/user-dirs.dirs");
  ports::Reload();
  ASSERT_TRUE(ports::Write(ports::kLpt1, "page"));
  ports::EndJob(ports::kLpt1);
  EXPECT_FALSE(std::filesystem::is_empty(home / "Documents/SCALEPAD"));
  // A setting may start from the home folder.
  setenv("SCALEPAD_LPT2", "~/graphs/", 1);
  ASSERT_TRUE(ports::Write(ports::kLpt2, "page"));
  ports::EndJob(ports::kLpt2);
  EXPECT_FALSE(std::filesystem::is_empty(home / "graphs"));

  // A spooler with a default destination that is enabled and accepting.
  FakeProgram("lpstat",
              "case \"$1\" in\n"
              "  -d) echo 'system default destination: Office' ;;\n"
              "  -p) if [ -e \"" + out / "disabled" + "\" ]; then\n"
              "        echo \"printer $2 disabled since Mon 01 Jan\"\n"
              "      else echo \"printer $2 is idle.  enabled since Mon 01 Jan\"; fi ;;\n"
              "  -a) echo \"$2 accepting requests since Mon 01 Jan\" ;;\n"
              "esac\n");
  // Keeps the arguments in one file and the standard input in another, so both the options and the
  // bytes of a job can be checked.
  FakeProgram("lp", "echo \"$@\" > \"" + out / "lp.args" + "\"\ncat > \"" + out / "lp.job" +
                        "\"\n");
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kReady);
  // Printer languages go raw; documents and pictures through CUPS's filters.
  struct Case {
    ports::JobType type;
    const char* arguments;
  } cases[] = {{ports::JobType::EscP, "-o raw -s -d Office\n"},
               {ports::JobType::Pcl, "-o raw -s -d Office\n"},
               {ports::JobType::Pdf, "-t SCALEPAD graph -s -d Office\n"},
               {ports::JobType::PostScript, "-t SCALEPAD graph -s -d Office\n"},
               {ports::JobType::Png, "-t SCALEPAD graph -s -d Office\n"},
               {ports::JobType::Text, "-s -d Office\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ports::SetJobType(ports::kLpt1, c.type);
    // Four bytes with a zero among them; the length keeps the string from ending at that zero and
    // shows that the job arrives byte for byte.
    ASSERT_TRUE(ports::Write(ports::kLpt1, std::string("\x1b@\0\xff", 4)));
    EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kLpt1); }), 0);
    EXPECT_EQ(ReadFile(out / "lp.args"), c.arguments);
    EXPECT_EQ(ReadFile(out / "lp.job"), std::string("\x1b@\0\xff", 4));
  }

  // This file switches the fake lpstat to its "disabled" answer. The reload makes the port ask
  // again.
  WriteFile(out / "disabled", "");
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kNotReady);
}

// A file port in a folder that other users can write to (mode 1777, as
// /tmp) is written only over the user's own plain file; what is refused is
// left as it was, and the reason names the file.
TEST_F(PrinterPorts, AFilePortInASharedFolderTakesOnlyTheUsersOwnFile) {
  const std::string shared = out / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string job = shared + "/graph.ps";
  struct Case {
    const char* what;
    std::function<bool()> make;  // puts what is at graph.ps before the job; false when it cannot
    bool taken;
  } cases[] = {
      {"nothing there yet", [] { return true; }, false},
      {"the user's own file", [&] { WriteFile(job, "old"); return true; }, true},
      {"a link to the user's file", [&] {
         WriteFile(out / "mine", "old");
         return symlink((out / "mine").c_str(), job.c_str()) == 0;
       }, false},
      {"a file with a second name", [&] {
         WriteFile(out / "mine", "old");
         return link((out / "mine").c_str(), job.c_str()) == 0;
       }, false},
      // Files can be given away only as root.
      {"another user's file", [&] {
         WriteFile(job, "old");
         return chown(job.c_str(), 65534, 65534) == 0;
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(job);
    std::filesystem::remove(out / "mine");
    if (!c.make()) continue;
    setenv("SCALEPAD_LPT2", job.c_str(), 1);
    ports::Reload();
    EXPECT_EQ(ports::Status(ports::kLpt2), c.taken ? kReady : kNotReady);
    int error = ErrorOf([] {
      ports::Write(ports::kLpt2, "%!PS new");
      ports::EndJob(ports::kLpt2);
    });
    EXPECT_EQ(error, c.taken ? 0 : dos::kDeviceFault);
    std::string failure = ports::LastFailure(ports::kLpt2);
    EXPECT_EQ(failure.empty(), c.taken) << failure;
    if (!c.taken) {
      EXPECT_NE(failure.find(job + " is in a folder that other users can write to"), std::string::npos);
    }
    std::error_code none;
    bool there = std::filesystem::exists(std::filesystem::symlink_status(job, none));
    if (c.taken) {
      EXPECT_EQ(ReadFile(job), "%!PS new");
    } else if (there) {
      EXPECT_EQ(ReadFile(job), "old");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), there ? 1 : 0) << "nothing beside it";
  }
}

// Job files are made as the umask says (never a fixed mode), and a file
// that a job replaces keeps its own mode.
TEST_F(PrinterPorts, JobFilesFollowTheUmask) {
  struct Case {
    mode_t umask;
    int existing;  // the mode of the file port's file before the job, or -1 for none
    mode_t folderJob, fileJob;
  } cases[] = {{077, -1, 0600, 0600}, {022, -1, 0644, 0644}, {027, 0604, 0640, 0604}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    std::filesystem::remove_all(out / "jobs");
    std::filesystem::remove(out / "graph.prn");
    if (c.existing >= 0) {
      WriteFile(out / "graph.prn", "old");
      ASSERT_EQ(chmod((out / "graph.prn").c_str(), mode_t(c.existing)), 0);
    }
    setenv("SCALEPAD_LPT2", (out / "jobs/").c_str(), 1);
    setenv("SCALEPAD_LPT3", (out / "graph.prn").c_str(), 1);
    ports::Reload();
    mode_t saved = umask(c.umask);
    for (int port : {int(ports::kLpt2), int(ports::kLpt3)}) {
      ports::Write(port, "job");
      EXPECT_EQ(ErrorOf([port] { ports::EndJob(port); }), 0);
    }
    umask(saved);
    struct stat st;
    auto made = std::filesystem::directory_iterator(out / "jobs");
    ASSERT_NE(made, std::filesystem::directory_iterator());
    ASSERT_EQ(stat(made->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.folderJob);
    ASSERT_EQ(stat((out / "graph.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.fileJob);
  }
}

// What killed jobs left (".part" files of a process that is gone, and the
// empty job files an earlier version made before writing) goes when the
// port is next used; a job being written by a live process, a finished job
// and files of other names stay.
TEST_F(PrinterPorts, LeftoversOfKilledJobsAreRemovedAtTheNextUse) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(getpid());
  const std::string jobs = out / "jobs", old = jobs + "/SCALEPAD-2026-12-22-201503";
  std::filesystem::create_directory(jobs);
  struct Entry {
    std::string path, bytes;
    bool aged, stays;
  } entries[] = {
      {old + ".part" + dead + "-1", "%PDF half", false, false},
      {old + "-1.pdf", "", true, false},
      {old + ".part" + live + "-1", "%PDF being written", false, true},
      {old + "-2.pdf", "%PDF whole", true, true},
      {jobs + "/SCALEPAD-2027-01-02-025107-1.pdf", "", false, true},  // just made: not yet old
      {jobs + "/notes.part" + dead + "-1", "mine", false, true},
      {out / "graph.ps.part" + dead + "-3", "%!PS half", false, false},
      {out / "graph.ps", "%!PS whole", false, true},
      {out / "other.ps.part" + dead + "-1", "%!PS other", false, true},
  };
  for (const Entry& e : entries) {
    WriteFile(e.path, e.bytes);
    if (e.aged) {
      struct utimbuf times = {time(nullptr) - 3600, time(nullptr) - 3600};
      ASSERT_EQ(utime(e.path.c_str(), &times), 0);
    }
  }
  setenv("SCALEPAD_LPT2", (jobs + "/").c_str(), 1);
  setenv("SCALEPAD_LPT3", (out / "graph.ps").c_str(), 1);
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt2), kReady);
  EXPECT_EQ(ports::Status(ports::kLpt3), kReady);
  for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(e.path), e.stays) << e.path;
}

}  // namespace
