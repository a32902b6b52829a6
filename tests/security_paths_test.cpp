// Outside data never leads the program outside its drives, never reaches a
// shell, and the hand-off state file is private and checked before use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/loader/state_handoff.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Every file below a folder, path -> bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  // Two such maps taken before and after a run differ if a file was added, removed or changed.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
  return files;
}

TEST(Security, NoDosPathResolvesOutsideItsDrive) {
  TempDir root;
  MakeDirectories(root / "C/USER");
  setenv("SCALEPAD_DRIVE_C", (root / "C").c_str(), 1);
  setenv("SCALEPAD_DRIVE_A", (root / "A").c_str(), 1);
  // Drive B is one folder deeper than the others, so a name with too many ".." steps would land in
  // a real folder beside it.
  setenv("SCALEPAD_DRIVE_B", (root / "B/diskette").c_str(), 1);
  MakeDirectories(root / "A");
  MakeDirectories(root / "B/diskette");
  // The drive folders come from the environment, so they are read again once the variables and
  // folders are in place.
  drives::Reload();
  const std::string hostile[] = {"..\\..\\..", "C:\\..\\..\\etc\\passwd", "/etc/passwd", "\\..\\x",
                                 "../../x", "C:../../x", "A:\\..\\..\\..", "USER\\..\\..\\..\\y",
                                 root.path() + "/outside", "C:\\USER\\....\\x", "..\\../..\\x.prd",
                                 // the merge's diskette file, on a drive whose folder is deeper
                                 "A:..\\..\\SCALEPAD.DTA", "B:..\\..\\..\\SCALEPAD.DTA",
                                 "B:\\..\\SCALEPAD.DTA", "B:SCALEPAD.DTA\\..\\..\\..\\x"};
  for (const std::string& name : hostile) {
    auto host = dos::HostPath(name);
    // Refusing a name outright is a valid outcome. Just the names that do resolve have to prove
    // where they end up.
    if (!host) continue;
    // The path is resolved before it is compared, since C/../x begins with the drive's folder as
    // text but lies outside it. The weak form also accepts a path whose last parts do not exist.
    fs::path p = fs::weakly_canonical(*host);
    bool insideC = p.string().rfind(fs::weakly_canonical(root / "C").string(), 0) == 0;
    bool insideA = p.string().rfind(fs::weakly_canonical(root / "A").string(), 0) == 0;
    bool insideB = p.string().rfind(fs::weakly_canonical(root / "B/diskette").string(), 0) == 0;
    EXPECT_TRUE(insideC || insideA || insideB) << name << " -> " << *host;
  }
  // The variables belong to the whole process and would otherwise point later tests at this test's
  // folders.
  unsetenv("SCALEPAD_DRIVE_C");
  unsetenv("SCALEPAD_DRIVE_A");
  unsetenv("SCALEPAD_DRIVE_B");
}

// The sample database's return path comes from SAVEDIR.TMP: whatever it
// names, the program stays inside its drives and runs no command.
TEST(Security, AHostileSavedDirectoryReachesNothingOutside) {
  TempDir root;
  const std::string outside = root / "outside";
  WriteFile(outside + "/keep.txt", "untouched");
  const std::string tmpDrop = root / "pwned";
  // The first three climb out or name an outside folder directly. The others carry a touch command
  // that would create tmpDrop if the text ever reached a shell.
  const std::string cases[] = {
      "..\\..\\..", "..\\..\\outside", outside, "C:\\USER; touch " + tmpDrop,
      "$(touch " + tmpDrop + ")", "`touch " + tmpDrop + "`", "C:\\USER | touch " + tmpDrop,
      "\"C:\\USER\"\"; touch " + tmpDrop + "\"",
  };
  for (const std::string& saved : cases) {
    SCOPED_TRACE(saved);
    // Drive C is a separate temporary folder for each case, so root holds nothing but the outside
    // folder and whatever a failure would add.
    TempDir c;
    WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
    WriteFile(c / "BRODMARK/SCALEPAD/EXAMPLE.DTA",
              DatabaseBytes(150, "Example", {{"06-12-1995", 152}, {"06-13-1995", 151}}));
    WriteFile(c / "BRODMARK/SCALEPAD/SAVEDIR.TMP", saved + "\r\n");
    WriteFile(c / "USER/SCALEPAD.DTA", DatabaseBytes(150, "Ann", {{"06-12-1995", 152}}));
    auto before = Tree(outside);
    ProgramRun run;
    run.arguments = {"WIN", "ExampleDatabaseLoaded"};
    run.workingDirectory = c / "BRODMARK/SCALEPAD";
    run.drives = {{'C', c.path()}};
    run.date = "06-16-1995";
    run.mouse = false;
    run.script = "key Enter\nkey Enter\nkey Enter\n";
    RunResult r = RunHeadless(run, 60);
    // By shell convention a process killed by a signal reports 128 plus its number, for example
    // 139 for SIGSEGV.
    EXPECT_LT(r.status, 128) << r.standardError;  // ended, not killed
    EXPECT_FALSE(FileExists(tmpDrop)) << "a shell ran the saved directory";
    EXPECT_EQ(Tree(outside), before);
    // The content check above covers files inside outside. This one covers new entries next to it,
    // empty folders included.
    for (const auto& e : fs::directory_iterator(root.path()))
      EXPECT_TRUE(e.path() == fs::path(outside)) << "new file beside the drive: " << e.path();
  }
}

class HandoffFile : public ::testing::Test {
 protected:
  // The runtime folder must be set and private before the state file is written, because the file
  // is placed according to it. Each test then starts with a valid path and token.
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    chmod(runtime.path().c_str(), 0700);
    parts = {"display", "backend", "dos"};
    std::string error;
    ASSERT_TRUE(handoff::Write(parts, path, token, error)) << error;
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  // True means that the file was accepted and that the three parts came back unchanged. The reason
  // is passed on so that a refusal can be checked for an explanation.
  bool Take(const std::string& t, std::string* why = nullptr) {
    handoff::Parts got;
    std::string reason;
    bool ok = handoff::Take(path, t, got, reason);
    if (why) *why = reason;
    return ok && got.vga == parts.vga && got.backend == parts.backend && got.dos == parts.dos;
  }
  TempDir runtime;
  handoff::Parts parts;
  std::string path, token;
};

TEST_F(HandoffFile, IsPrivateToTheUser) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &st), 0);
  // The mask 077 covers the group and other bits, so the owner's own rights on the folder are left
  // open.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the state folder is open to others";
  EXPECT_TRUE(Take(token));
  EXPECT_FALSE(FileExists(path)) << "a taken state file stays behind";
}

TEST_F(HandoffFile, IsRejectedWhenItIsNotTheProgramsOwn) {
  // The bytes are kept in memory because taking the file removes it, and each case needs a fresh
  // copy.
  const std::string original = ReadFile(path);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string token;
  };
  std::string other = token;
  // Changing one character to a different one keeps the length, so the token can fail on its
  // content alone.
  other[0] = other[0] == 'a' ? 'b' : 'a';
  std::vector<Case> cases = {
      {"wrong token", [] {}, other},
      {"empty token", [] {}, ""},
      {"group and world readable", [&] { chmod(path.c_str(), 0644); }, token},
      {"truncated", [&] { fs::resize_file(path, original.size() - 1); }, token},
      {"header only", [&] { fs::resize_file(path, 20); }, token},
      {"wrong version", [&] { std::string b = original; b[8] = char(b[8] + 1); WriteFile(path, b); }, token},
      {"wrong magic", [&] { std::string b = original; b[0] = 'X'; WriteFile(path, b); }, token},
      {"longer than it says", [&] { WriteFile(path, original + "x"); }, token},
      {"a link to the real file", [&] {
         // Content, mode and owner stay valid behind the link, so the link itself is the one thing
         // that can cause the refusal.
         std::string real = path + ".real";
         fs::rename(path, real);
         fs::create_symlink(real, path);
       }, token},
  };
  // Giving a file to another user needs root, so the case is added when the test has that right.
  if (geteuid() == 0) cases.push_back({"another owner", [&] { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); }, token});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old entry is removed first, since writing to a link left by an earlier case would go
    // through to its target. Content and mode are then made valid again, and spoil comes last so
    // that its one change survives.
    fs::remove(path);
    fs::remove(path + ".real");
    WriteFile(path, original);
    chmod(path.c_str(), 0600);
    c.spoil();
    std::string why;
    EXPECT_FALSE(Take(c.token, &why));
    EXPECT_FALSE(why.empty());
  }
  // This is the control for the loop: the same rewrite without spoiling is accepted, so the
  // refusals come from the spoiled detail and not from the test having rewritten the file.
  fs::remove(path);
  fs::remove(path + ".real");
  WriteFile(path, original);
  chmod(path.c_str(), 0600);
  EXPECT_TRUE(Take(token)) << "the untouched file is refused";
}

}  // namespace
