// The disk error handler end to end: a disk operation of the daily entry
// fails, the message names the problem on a cleared screen, the entry is
// abandoned where it failed, and the run ends or goes back to the menu.
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

using namespace testing_support;

const std::vector<std::pair<std::string, int>> kFiveDays = {
    {"06-10-1995", 153}, {"06-11-1995", 152}, {"06-12-1995", 152}, {"06-13-1995", 151},
    {"06-14-1995", 151}};

class ErrorHandler : public InstalledUserTest {
 protected:
  void SetUp() override {
    InstalledUserTest::SetUp();
    WriteFile(Dta(), kBefore);
  }
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
  RunResult Run(std::vector<std::string> tail, const std::string& script,
                std::map<std::string, std::string> environment) {
    ProgramRun run = UserRun(std::move(tail), script);
    run.environment = std::move(environment);
    return RunHeadless(run);
  }
  // The number of the n-th "put" (or `kind`) among the disk-changing
  // operations of a run that goes through without a fault.
  int NthPut(std::vector<std::string> tail, const std::string& script, int n, const std::string& kind = "put") {
    TempDir logDir;
    Run(tail, script, {{"SCALEPAD_FAULT_LOG", logDir / "log"}});
    WriteFile(Dta(), kBefore);
    std::istringstream log(ReadFile(logDir / "log"));
    int number;
    std::string what, name;
    while (log >> number >> what >> name)
      if (what == kind && --n == 0) return number;
    ADD_FAILURE() << "no " << kind << " number " << n << " in the log";
    return 1;
  }
  const std::string kBefore = DatabaseBytes(150, "Ann", kFiveDays);
};

const char* const kDailyEntry = "type y\ntype 150\nkey Enter\n";

TEST_F(ErrorHandler, ADiskErrorWhileWritingTheWeightIsNamedAndNothingIsWritten) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const int weightPut = NthPut({}, std::string(kDailyEntry) + "key Enter\ntype x\n", 1);
  const std::pair<const char*, const char*> cases[] = {
      {"70", "disk write protected"},
      {"61", "disk full"},
      {"71", "Diskdrive \"\" is not ready - Is the drive door shut?"},
      {"72", "disk media error"}};
  for (const auto& [code, line] : cases) {
    RunResult r = Run({}, std::string(kDailyEntry) + "snapshot error\nkey Enter\n",
                      {{"SCALEPAD_FAULT_AT", std::to_string(weightPut)},
                       {"SCALEPAD_FAULT_CODE", code}});
    EXPECT_EQ(r.status, 0) << code << r.standardError;
    EXPECT_TRUE(Shows("error", line)) << code;
    EXPECT_TRUE(Shows("error", "press any key to continue")) << code;
    // The screen was cleared for the message.
    EXPECT_FALSE(Shows("error", "How much do you weigh today?")) << code;
    EXPECT_FALSE(Shows("error", "version 2.22")) << code;
    EXPECT_EQ(ReadFile(Dta()), kBefore) << code;
  }
}

// Under the message: the file on this machine, the host's reason in plain
// words and the answer that was lost. The injected failure stands for the
// host's refusal, so this holds for root too.
TEST_F(ErrorHandler, TheMessageNamesTheHostFileTheReasonAndTheLostAnswer) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string weight = kDailyEntry, mark = "type n\n";
  const std::string afterWeight = "key Enter\ntype x\n", afterMark = "key Enter\n";
  const struct {
    const char* host;
    std::string entry, rest;  // the run up to the failing write, and after it
    int put;
    const char* line;
    const char* reason;
    std::vector<const char*> lost;
  } cases[] = {
      {"EROFS", weight, afterWeight, 1, "disk write protected", "the disk or folder is read-only",
       {"The weight you just entered, 150 lbs, was NOT saved.", "Enter it again once the file can be written"}},
      {"EACCES", weight, afterWeight, 2, "disk write protected", "Reason: permission denied: the file or its folder is read-only.",
       {"The weight you just entered, 150 lbs, was NOT saved."}},
      {"ENOSPC", weight, afterWeight, 1, "disk full", "Reason: the disk is full.",
       {"The weight you just entered, 150 lbs, was NOT saved."}},
      {"EROFS", mark, afterMark, 1, "disk write protected", "the disk or folder is read-only",
       {"Your answer that you did not weigh yourself today was NOT saved:",
        "SCALEPAD asks again at its next start."}},
  };
  // The data folder's real path, as the host names it.
  const std::string folder = std::filesystem::canonical(driveC.path()).string() + "/USER/";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.entry);
    const int put = NthPut({}, c.entry + c.rest, c.put);
    RunResult r = Run({}, c.entry + "snapshot error\nkey Enter\n",
                      {{"SCALEPAD_FAULT_AT", std::to_string(put)}, {"SCALEPAD_FAULT_ERRNO", c.host}});
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_TRUE(Shows("error", c.line)) << Screen("error");
    EXPECT_TRUE(Shows("error", "SCALEPAD could not write this file:")) << Screen("error");
    // The path may be wrapped at a slash: its rows joined give it whole.
    std::string text;
    for (const std::string& row : SnapshotText(snapshots.path(), "error")) {
      const size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
      if (first != std::string::npos) text += row.substr(first, last - first + 1);
    }
    EXPECT_NE(text.find(folder + "SCALEPAD.DTA"), std::string::npos) << Screen("error");
    EXPECT_TRUE(Shows("error", c.reason)) << Screen("error");
    for (const char* lost : c.lost) EXPECT_TRUE(Shows("error", lost)) << Screen("error");
    EXPECT_NE(r.standardError.find("SCALEPAD: Reason: "), std::string::npos) << r.standardError;
    EXPECT_EQ(ReadFile(Dta()).substr(0, kBefore.size()), kBefore);
  }
}

// A save that a local trap caught (the table editor's) names the host file
// and the reason too, under what was kept.
TEST_F(ErrorHandler, AFailedSaveOfTheEditorNamesTheHostFileAndTheReason) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string edit = "type W\nkey Down\nkey Down\nkey Down\nkey Enter\nkey Down\ntype 160\nkey Esc\ntype Y\n";
  const int put = NthPut({"M"}, edit + "type Y\nkey Esc\ntype Y\n", 1, "write");
  RunResult r = Run({"M"}, edit + "type Y\nsnapshot error\nkey Enter\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(put)}, {"SCALEPAD_FAULT_ERRNO", "ENOSPC"}});
  EXPECT_TRUE(Shows("error", "disk full")) << Screen("error");
  EXPECT_TRUE(Shows("error", "Nothing was saved: SCALEPAD.DTA and SCALEPAD.BAK")) << Screen("error");
  EXPECT_TRUE(Shows("error", "SCALEPAD could not")) << Screen("error");
  EXPECT_TRUE(Shows("error", "Reason: the disk is full.")) << Screen("error");
  // The host path is broken into lines the width of the box, wherever the
  // test's folder puts the breaks: joined again before it is looked for.
  std::string joined = r.standardError;
  for (std::size_t at; (at = joined.find("\nSCALEPAD:   ")) != std::string::npos;) joined.erase(at, 13);
  EXPECT_NE(joined.find("/USER/SCALEPAD."), std::string::npos) << r.standardError;
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

// A drive that names no folder (here the installation's source D:) is
// named with the setting that maps it.
TEST_F(ErrorHandler, AnUnmappedDriveIsNamedWithItsSetting) {
  RunResult r = Run({"instal"}, "type Y\ntype D\nsnapshot error\nkey Enter\n", {});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("error", "Diskdrive \"D\" is not ready - Is the drive door shut?")) << Screen("error");
  EXPECT_TRUE(Shows("error", "Drive D: is not mapped to a folder on this computer:")) << Screen("error");
  EXPECT_TRUE(Shows("error", "set SCALEPAD_DRIVE_D to a folder and start SCALEPAD again.")) << Screen("error");
}

TEST_F(ErrorHandler, AFailedRecordOneLeavesTheOldEndInPlace) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const int recordOnePut = NthPut({}, std::string(kDailyEntry) + "key Enter\ntype x\n", 2);
  RunResult r = Run({}, std::string(kDailyEntry) + "snapshot error\nkey Enter\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(recordOnePut)},
                     {"SCALEPAD_FAULT_CODE", "61"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("error", "disk full"));
  // The weight record went to the disk after the old end; record 1 still
  // names the old last record, so the file reads exactly as before.
  std::string bytes = ReadFile(Dta());
  EXPECT_EQ(bytes.substr(0, kBefore.size()), kBefore);
  EXPECT_EQ(bytes.substr(kBefore.size()), "06-16-1995 150 ");
}

TEST_F(ErrorHandler, InTheMenuTheErrorLeadsBackToTheMenu) {
  SKIP_WITHOUT_FAULT_INJECTION();
  // The menu takes a moment over its button before the entry starts.
  const std::string entry = "snapshot menu\ntype t\nwait 1\ntype 150\nkey Enter\n";
  const int weightPut = NthPut({"m"}, entry + "key Enter\nkey Esc\n", 1);
  RunResult r = Run({"m"}, entry + "snapshot error\nkey Enter\nsnapshot back\nkey Esc\n",
                    {{"SCALEPAD_FAULT_AT", std::to_string(weightPut)},
                     {"SCALEPAD_FAULT_CODE", "70"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("menu", kMenuFooter));
  EXPECT_TRUE(Shows("error", "disk write protected"));
  EXPECT_TRUE(Shows("back", kMenuFooter));
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

// The box has its own colours whatever screen was up before: the standard
// palette of a fresh start, or a graph with the panel palette. "win
// ExampleDatabaseLoaded" without SAVEDIR.TMP fails on reading it (err = 52).
TEST_F(ErrorHandler, TheBoxHasItsColoursWhateverScreenWasUpBefore) {
  WriteFile(driveC / "USER/GRAPH.BAT", "A:\\SCALEPAD.EXE G\r\nA:\\SCALEPAD.EXE win ExampleDatabaseLoaded\r\n");
  const struct {
    const char* before;
    std::vector<std::string> tail;
    std::map<std::string, std::string> environment;
    const char* script;
  } cases[] = {
      {"a fresh start", {"win", "ExampleDatabaseLoaded"}, {}, "snapshot error\nkey Enter\n"},
      {"a graph", {}, {{"SCALEPAD_COMMAND", "C:\\USER\\GRAPH.BAT"}},
       "snapshot graph\nkey Enter\nsnapshot error\nkey Enter\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    ProgramRun run;
    run.arguments = c.tail;
    run.workingDirectory = driveC / "USER";
    run.drives = {{'A', DistPath("")}, {'C', driveC.path()}};
    run.script = c.script;
    run.snapshots = snapshots.path();
    run.date = "06-16-1995";
    run.environment = c.environment;
    RunResult r = RunHeadless(run);
    EXPECT_EQ(r.status, 0) << r.standardError;
    ASSERT_TRUE(Shows("error", "err = 52 please report to Brodmark Software Systems"));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (snapshots / "error.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto colour = [&](int x, int y) {
      const std::uint8_t* p = &rgb[(size_t(y) * 640 + x) * 3];
      return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    };
    const std::uint32_t darkGrey = 0x555555, brown = 0xAA5500, white = 0xFFFFFF;
    EXPECT_EQ(colour(8, 8), darkGrey) << "the screen";
    EXPECT_EQ(colour(320, 212), brown) << "the face, below the two lines";
    // Row 12, the first line: letters in white on the brown face, nothing else.
    int letters = 0, face = 0;
    for (int y = 176; y < 192; ++y)
      for (int x = 112; x < 528; ++x) {
        letters += colour(x, y) == white;
        face += colour(x, y) == brown;
      }
    EXPECT_GT(letters, 200);
    EXPECT_EQ(letters + face, 16 * 416);
  }
  EXPECT_TRUE(Shows("graph", "Ann's Weights"));
}

// A medium that is gone after the existence check (the host open of the
// plain file fails with ENXIO or ENOMEDIUM) is a drive that is not ready,
// not an error to report by its number.
TEST_F(ErrorHandler, AMediumGoneAtTheOpenIsADriveNotReady) {
  SKIP_WITHOUT_FAULT_INJECTION();
  for (int error : {ENXIO, ENOMEDIUM}) {
    SCOPED_TRACE(error);
    // The third open of the database is the daily check's, before the question.
    RunResult r = Run({}, "snapshot error\nkey Enter\n",
                      {{"SCALEPAD_FAULT_OPEN_ERRNO", std::to_string(error)},
                       {"SCALEPAD_FAULT_OPEN_NAME", "SCALEPAD.DTA"},
                       {"SCALEPAD_FAULT_OPEN_AFTER", "2"}});
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_TRUE(Shows("error", "Diskdrive \"\" is not ready - Is the drive door shut?")) << Screen("error");
    EXPECT_FALSE(Shows("error", "err ="));
    EXPECT_EQ(ReadFile(Dta()), kBefore);
  }
}

}  // namespace
