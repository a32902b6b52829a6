// A printer driver's name comes from record 2 of the database or from the
// driver column of PRINTERS.TXT: whatever it says, it is only looked up in
// PRINTDRV.LIB. Nothing outside the drives is read as a driver, created or
// changed, and the print cycle ends back in the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const char* const kHostile[] = {"../../x", "/etc/passwd", "..\\..\\x", "C:\\..\\..\\x", "/tmp/x"};

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
  return files;
}

// A sandbox: drive C inside root/drive, and files beside and above the
// drive where a name climbing out of it would land; they must stay as they
// are, and no file may appear outside the drive.
struct PrintSandbox {
  TempDir root, snapshots;
  std::string c = root / "drive/C";
  std::string lpt1 = root / "lpt1.out";
  PrintSandbox() {
    const std::string install = c + "/BRODMARK/SCALEPAD";
    WriteFile(install + "/SCALEPAD.EXE", "");
    WriteFile(install + "/CHARTOUT.EXE", "");
    WriteFile(install + "/PRINTDRV.LIB", ReadFile(DistPath("PRINTDRV.LIB")));
    WriteFile(install + "/PRINTERS.TXT", ReadFile(DistPath("PRINTERS.TXT")));
    for (const char* name : {"x", "x.PRD", "drive/x", "drive/x.PRD", "drive/C/x.PRD"})
      WriteFile(root / name, ReadFile(DistPath("PRINTDRV.LIB")));
    MakeDirectories(c + "/USER");
  }
  void Database(const std::string& settings) {
    std::vector<std::pair<std::string, int>> days;
    for (int d = 1; d <= 12; ++d) days.push_back({"06-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "-1995", 150 + d % 3});
    WriteFile(c + "/USER/SCALEPAD.DTA", DatabaseBytes(150, "Ann", days, settings));
  }
  RunResult Print(const std::string& script) {
    ProgramRun run;
    run.arguments = {"G"};
    run.workingDirectory = c + "/USER";
    run.drives = {{'C', c}};
    run.script = script;
    run.snapshots = snapshots.path();
    run.date = "06-16-1995";
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = lpt1;
    return RunHeadless(run, 60);
  }
  // Everything outside drive C, with the printer port's file left out.
  std::map<std::string, std::string> Outside() {
    auto files = Tree(root.path());
    for (auto it = files.begin(); it != files.end();)
      it = it->first.rfind(c + "/", 0) == 0 || it->first == lpt1 ? files.erase(it) : std::next(it);
    return files;
  }
};

std::string Record2(const std::string& driver) {
  std::string settings = driver.substr(0, 10);
  settings.resize(10, ' ');
  return settings + "\x01";
}

TEST(SecurityPrinterNames, ADriverNameInRecordTwoIsOnlyLookedUpInTheLibrary) {
  {
    // A name the library holds prints: the port's file shows when a driver was loaded.
    PrintSandbox box;
    box.Database(Record2("PCL75"));
    RunResult r = box.Print("type P\ntype Y\n");
    EXPECT_EQ(r.status, 3) << r.standardError;
    ASSERT_TRUE(FileExists(box.lpt1) && !ReadFile(box.lpt1).empty()) << "the library's driver printed nothing";
  }
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    PrintSandbox box;
    box.Database(Record2(name));
    auto before = box.Outside();
    RunResult r = box.Print("type P\nsnapshot confirm\ntype Y\nsnapshot menu\n");
    EXPECT_EQ(r.status, 3) << r.standardError;
    EXPECT_TRUE(SnapshotShows(box.snapshots.path(), "confirm", "The installed printer driver is:"));
    EXPECT_TRUE(SnapshotShows(box.snapshots.path(), "menu", "press \"F1\" for instructions, \"Esc\" to quit"));
    EXPECT_EQ(box.Outside(), before);
    // No driver of that name in the library: nothing is printed.
    EXPECT_TRUE(!FileExists(box.lpt1) || ReadFile(box.lpt1).empty()) << "a driver was read from outside";
    EXPECT_EQ(ReadFile(box.c + "/USER/SCALEPAD.DTA").substr(15, 4), " 150");
  }
}

TEST(SecurityPrinterNames, ADriverColumnOfThePrinterListIsOnlyLookedUpInTheLibrary) {
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    PrintSandbox box;
    box.Database(std::string(11, ' '));
    // Record 9, the first driver line of the list, names the hostile driver.
    const std::string listPath = box.c + "/BRODMARK/SCALEPAD/PRINTERS.TXT";
    std::string list = ReadFile(listPath);
    ASSERT_GT(list.size(), 9u * 71);
    std::string column = name;
    column.resize(12, ' ');
    list.replace(8 * 71 + 38, 12, column);
    WriteFile(listPath, list);
    auto before = box.Outside();
    RunResult r = box.Print("type P\nkey Down\nkey Enter\ntype 1\nsnapshot confirm\ntype Y\nsnapshot menu\n");
    EXPECT_EQ(r.status, 3) << r.standardError;
    std::string shown = name;
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_TRUE(SnapshotShows(box.snapshots.path(), "confirm",
                              "The installed printer driver is:  \"" + shown + "\""));
    EXPECT_TRUE(SnapshotShows(box.snapshots.path(), "menu", "press \"F1\" for instructions, \"Esc\" to quit"));
    EXPECT_EQ(box.Outside(), before);
    EXPECT_TRUE(!FileExists(box.lpt1) || ReadFile(box.lpt1).empty()) << "a driver was read from outside";
  }
}

}  // namespace
