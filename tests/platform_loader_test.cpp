// Handing the display on to a program loaded in place: the private state
// file's checks, and a round trip between two runs of a tiny program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/loader/state_handoff.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The explicit length 6 keeps the zero byte inside the literal: built from the pointer alone, the
// string would stop after one byte and the round trip would never carry a NUL.
handoff::Parts SampleParts() {
  handoff::Parts parts;
  parts.vga = std::string("\x01\x00\x02vga", 6);
  parts.backend = "backend";
  parts.dos = "dos";
  return parts;
}

TEST(HandOffState, TakenOnceWhenEverythingChecksOut) {
  std::string path, token, error;
  ASSERT_TRUE(handoff::Write(SampleParts(), path, token, error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Masking with 07777 compares the set-id and sticky bits too, so the mode must be exactly 0600.
  // The folder check below looks at the group and other bits only and leaves the owner's bits
  // open.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  struct stat folder {};
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 077, 0u);

  handoff::Parts parts;
  std::string why;
  ASSERT_TRUE(handoff::Take(path, token, parts, why)) << why;
  EXPECT_EQ(parts.vga, SampleParts().vga);
  EXPECT_EQ(parts.backend, "backend");
  EXPECT_EQ(parts.dos, "dos");
  EXPECT_FALSE(fs::exists(path));  // deleted once taken
  EXPECT_FALSE(handoff::Take(path, token, parts, why));
}

TEST(HandOffState, RejectedWhenTokenModeSizeOrVersionIsWrong) {
  // A spoiler may change the file through its path or the token through its reference. The lambdas
  // capture nothing, which is what lets them convert to this plain function pointer.
  struct Case {
    const char* what;
    void (*spoil)(const std::string& path, std::string& token);
  };
  const Case cases[] = {
      {"token", [](const std::string&, std::string& token) { token[0] = token[0] == 'a' ? 'b' : 'a'; }},
      {"short token", [](const std::string&, std::string& token) { token.pop_back(); }},
      {"mode", [](const std::string& path, std::string&) { chmod(path.c_str(), 0644); }},
      {"size", [](const std::string& path, std::string&) { std::ofstream(path, std::ios::app) << "x"; }},
      {"truncated", [](const std::string& path, std::string&) { ASSERT_EQ(truncate(path.c_str(), 30), 0); }},
      {"version",
       [](const std::string& path, std::string&) {
         // Opening for both reading and writing keeps the contents; an output stream alone would
         // truncate the file. Only the byte at offset 8 is replaced, so the length stays right and
         // the size cannot be the reason for the refusal.
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(8);
         f.put('\x07');
       }},
  };
  for (const Case& c : cases) {
    // Every case writes its own state file, so exactly one thing is wrong with it when Take looks.
    std::string path, token, error;
    ASSERT_TRUE(handoff::Write(SampleParts(), path, token, error)) << error;
    c.spoil(path, token);
    handoff::Parts parts;
    // A marker that differs from the "dos" in the sample: if Take filled in the parts before it
    // finished checking, the comparison below would show it.
    parts.dos = "untouched";
    std::string why;
    EXPECT_FALSE(handoff::Take(path, token, parts, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(parts.dos, "untouched") << c.what;
    EXPECT_TRUE(fs::exists(path)) << c.what;  // a file we do not trust is left alone
    unlink(path.c_str());
  }
}

// A program started from a batch file hands its state back into the slot
// its starter named, and nowhere else.
TEST(HandOffState, HandedBackOnlyIntoTheSlotAskedFor) {
  // A value inherited from the environment of the test run must not be mistaken for the slot asked
  // for here.
  unsetenv(handoff::kReturnPathVariable);
  handoff::ReturnSlot slot = handoff::AskForReturn();
  ASSERT_FALSE(slot.path.empty());
  EXPECT_EQ(std::getenv(handoff::kReturnPathVariable), slot.path);
  // This process plays both roles: AskForReturn put the slot into its own environment, and
  // HandBack now reads it there as the started program would.
  handoff::HandBack();
  EXPECT_EQ(std::getenv(handoff::kReturnPathVariable), nullptr);  // once only
  handoff::Parts parts;
  ASSERT_TRUE(handoff::TakeReturn(slot, parts));
  EXPECT_FALSE(parts.vga.empty());
  EXPECT_FALSE(fs::exists(slot.path));

  const std::string outside = (fs::temp_directory_path() / ("handback-" + std::to_string(getpid()))).string();
  // The first HandBack removed the path variable, so it has to be set again. The token is the
  // slot's own, and the path now names a file directly in the temporary directory.
  setenv(handoff::kReturnPathVariable, outside.c_str(), 1);
  setenv(handoff::kReturnTokenVariable, slot.token.c_str(), 1);
  handoff::HandBack();
  EXPECT_FALSE(fs::exists(outside));
}

TEST(HandOffState, ASymlinkIsNotFollowed) {
  std::string path, token, error;
  ASSERT_TRUE(handoff::Write(SampleParts(), path, token, error)) << error;
  // The link sits beside the real file and the token is the right one, so the link itself is what
  // Take has to object to.
  std::string link = path + ".link";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  handoff::Parts parts;
  std::string why;
  EXPECT_FALSE(handoff::Take(link, token, parts, why));
  unlink(link.c_str());
  unlink(path.c_str());
}

// The status is the exit code, or 128 plus the signal number if the program was killed; -1 stands
// until the child has been waited for.
struct RunOutcome {
  int status = -1;
  std::string out, err;
};

// Runs a program headless with the given settings (the rest of ours removed).
RunOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& settings, const std::string& folder) {
  // Output goes to files, not pipes, so the parent can simply wait without having to drain
  // anything. A second call with the same folder overwrites them.
  std::string outPath = folder + "/stdout", errPath = folder + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    for (char** e = environ; *e; ++e) {
      std::string name(*e, std::string(*e).find('='));
      if (name.rfind("SCALEPAD_", 0) == 0) unsetenv(name.c_str());
    }
    // Set after the loop above, which would otherwise remove these names again.
    for (const auto& [k, v] : settings) setenv(k.c_str(), v.c_str(), 1);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    // execv wants an array of non-const pointers that ends in null. The pointers borrow from
    // program and args, which outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied
    // from the parent, which would otherwise run or be flushed a second time in the child.
    _exit(127);
  }
  RunOutcome run;
  int status = 0;
  waitpid(pid, &status, 0);
  // For example, a child killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Read(outPath);
  run.err = Read(errPath);
  return run;
}

// The parameter belongs to the TEST_P below; the TEST_F tests share only the folder and must not
// call GetParam.
class LoadInPlace : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and remove_all clears
    // what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("platform_loader_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/C");
    fs::create_directories(folder_ + "/shots");
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_;
};

// true: C:\PROBE.EXE is an executable copy; false: a plain file of that
// name (as the installer's copy is), which runs our PROBE.EXE.
TEST_P(LoadInPlace, KeepsTheScreenTheScriptPositionTheClockAndTheDirectory) {
  std::string probe = std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE";
  std::string copy = folder_ + "/C/PROBE.EXE";
  if (GetParam()) {
    fs::copy_file(probe, copy);
  } else {
    std::ofstream(copy) << "MZ";
    chmod(copy.c_str(), 0644);
  }
  // The two runs share this script: the first takes its snapshot and reads "k", the second must go
  // on from there. Started again from the top, it would read "k" a second time.
  std::ofstream(folder_ + "/script") << "snapshot first\ntype k\nsnapshot second\nkey Alt+F\n";
  std::map<std::string, std::string> settings = {
      {"SCALEPAD_VIDEO", "headless"},         {"SCALEPAD_INPUT", folder_ + "/script"},
      {"SCALEPAD_SNAPSHOTS", folder_ + "/shots"}, {"SCALEPAD_DRIVE_C", folder_ + "/C"},
      {"SCALEPAD_DRIVE_A", ""},               {"SCALEPAD_DRIVE_B", ""},
  };
  RunOutcome run = RunProgram(probe, {"first"}, settings, folder_);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("first got 107\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("handed 1 tail [second alpha beta] graphics 1 pixel 5 directory \\SUB\n"),
            std::string::npos)
      << run.out << run.err;
  // Alt+F arrives as two bytes, a zero and then 0x21, which is 33; a plain "k" is the single byte
  // 107.
  EXPECT_NE(run.out.find("second got 0 33\n"), std::string::npos) << run.out;  // not "k" again
  // The offsets 12 and 13 are the lengths of the labels, so stod starts at the number and stops at
  // the first character that is not part of it.
  double firstClock = std::stod(run.out.substr(run.out.find("first clock ") + 12));
  double secondClock = std::stod(run.out.substr(run.out.find("second clock ") + 13));
  EXPECT_GE(secondClock, firstClock);
  EXPECT_LT(secondClock - firstClock, 1.0);
  // The screen the second run shows is the one the first drew, pixel for pixel.
  std::string first = Read(folder_ + "/shots/first.png");
  // Read gives an empty string for a missing file, so without this check two missing pictures
  // would compare as equal.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, Read(folder_ + "/shots/second.png"));
  EXPECT_NE(Read(folder_ + "/shots/second.txt").find("PROBE SCREEN"), std::string::npos);
}

// Runs the TEST_P once for each kind of file; the TEST_F tests run once regardless.
INSTANTIATE_TEST_SUITE_P(ProgramFile, LoadInPlace, ::testing::Values(true, false));

TEST_F(LoadInPlace, AMissingProgramIsFileNotFound) {
  // The drive C folder stays empty, so there is nothing to load. The key is still needed, because
  // the first run reads one before it loads, and a used-up script would end it with status 3
  // instead of 4.
  std::ofstream(folder_ + "/script") << "type k\n";
  std::map<std::string, std::string> settings = {
      {"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/script"},
      {"SCALEPAD_DRIVE_C", folder_ + "/C"}};
  RunOutcome run = RunProgram(std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE", {"first"}, settings, folder_);
  EXPECT_EQ(run.status, 4) << run.out << run.err;
  EXPECT_NE(run.out.find("load failed"), std::string::npos);
}

TEST_F(LoadInPlace, AForeignStateFileIsIgnored) {
  std::string path, token, error;
  ASSERT_TRUE(handoff::Write(SampleParts(), path, token, error)) << error;
  std::ofstream(folder_ + "/script") << "key Esc\n";
  std::map<std::string, std::string> settings = {
      {"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder_ + "/script"},
      {"SCALEPAD_DRIVE_C", folder_ + "/C"}, {handoff::kPathVariable, path},
      {handoff::kTokenVariable, std::string(32, '0')}};
  // The path leads to a real state file, but the token is not the one Write returned. The program
  // is expected to report that, start afresh with status 0 and leave the file where it is.
  RunOutcome run = RunProgram(std::string(SCALEPAD_TEST_PROGRAMS) + "/PROBE.EXE", {"second"}, settings, folder_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("handed 0"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("token does not match"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(path));
  unlink(path.c_str());
}

}  // namespace
