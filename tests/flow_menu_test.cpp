// What a user does from the menu, end to end: SCALEPAD.EXE runs headless
// from "SCALEPAD M" (or "?", or the print program's "win ..." tail) on a
// drive map, each flow is typed or clicked through the menu as a user
// would, and the screens (snapshot text, and pixels where the colour is
// the point) and the files left on the drives are checked byte for byte.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen/help.h"
#include "screen/panels.h"
#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;

const char* const kToday = "06-20-2024";
// Bytes 5-15 of record 2 as the print program leaves them.
const std::string kPrinter = std::string("EPSON9    ") + '\x02';

// `count` consecutive days from `first` (MM-DD-YYYY), the weight falling
// by one pound every second day from `start`.
Days Consecutive(const std::string& first, int count, int start) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{std::stoi(first.substr(6))},
                                month{unsigned(std::stoi(first.substr(0, 2)))},
                                std::chrono::day{unsigned(std::stoi(first.substr(3, 2)))}};
  Days days;
  for (int i = 0; i < count; ++i, day += std::chrono::days{1}) {
    year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned(ymd.month()), unsigned(ymd.day()),
                  int(ymd.year()));
    days.emplace_back(text, start - i / 2);
  }
  return days;
}

// Three dozen weights, 05-01-2024 to 06-05-2024: every menu item but the
// last 90 weights is offered.
const Days kDays = Consecutive("05-01-2024", 36, 180);

// The snapshot as 0xRRGGBB pixels, row by row.
std::vector<std::uint32_t> Pixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint32_t> pixels;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return pixels;
  image.format = PNG_FORMAT_BGRA;
  pixels.resize(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  for (auto& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// How many pixels of the rectangle have the colour.
int CountColour(const std::vector<std::uint32_t>& pixels, int left, int top, int right, int bottom,
                std::uint32_t colour) {
  int n = 0;
  if (pixels.size() < 640u * 480u) return -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += pixels[size_t(y) * 640 + x] == colour;
  return n;
}
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0xD2D2D2;

// The file of that name in the folder, whatever the case of its letters
// (the program names new files as DOS code does, in either case).
std::string Found(const std::string& folder, const std::string& name) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    std::string a = entry.path().filename().string(), b = name;
    if (a.size() != b.size()) continue;
    bool same = true;
    for (size_t i = 0; i < a.size(); ++i) same &= std::toupper((unsigned char)a[i]) == std::toupper((unsigned char)b[i]);
    if (same) return entry.path().string();
  }
  return folder + "/" + name;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Drive C: with SCALEPAD installed; the user works in C:\USER.
class Flow : public InstalledUserTest {
 protected:
  void SetUp() override {
    InstalledUserTest::SetUp();
    SetDta(kBefore);
  }
  void SetDta(const std::string& bytes) { WriteFile(Dta(), bytes); }
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
  std::string User(const std::string& name) const { return Found(driveC / "USER", name); }
  RunResult Run(const std::string& script, std::vector<std::string> tail = {"M"},
                std::map<std::string, std::string> environment = {}, bool mouse = true) {
    ProgramRun run = UserRun(std::move(tail), script);
    run.drives['B'] = driveB.path();
    run.date = kToday;
    run.mouse = mouse;
    run.environment = std::move(environment);
    return RunHeadless(run);
  }
  std::string Row(const std::string& snapshot, int row) const {
    auto rows = SnapshotText(snapshots.path(), snapshot);
    return row <= int(rows.size()) ? rows[row - 1] : "";
  }
  std::vector<std::uint32_t> Picture(const std::string& snapshot) const {
    return Pixels(snapshots / (snapshot + ".png"));
  }
  bool InMenu(const std::string& snapshot) const { return Shows(snapshot, kMenuFooter); }

  const std::string kBefore = DatabaseBytes(150, "Ann Smith", kDays, kPrinter);
  TempDir driveB;
};

TEST_F(Flow, NewGoalFromTheWeightsMenuAndFromItsButton) {
  // Weights item 2 from the keyboard: only the first four bytes of record 2 change.
  RunResult r = Run(Choose('w', 2) + "snapshot goal\ntype 160\nkey Enter\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("goal", "Your current weight goal is:  150 lbs.")) << Screen("goal");
  EXPECT_TRUE(Shows("goal", "Please enter your weight goal.  ___ lbs."));
  EXPECT_TRUE(InMenu("menu")) << Screen("menu");
  std::string after = ReadFile(Dta());
  std::string expected = kBefore;
  expected.replace(15, 4, " 160");
  EXPECT_EQ(after, expected);

  // The "New Goal Weight" button by the mouse; Enter on an empty field keeps
  // the goal, so a second visit leaves the file alone.
  r = Run("click 500 40\nwait 0.5\nsnapshot goal\ntype 95\nkey Enter\nsnapshot menu\n"
          "click 500 40\nwait 0.5\nkey Enter\nsnapshot again\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("goal", "Your current weight goal is:  160 lbs.")) << Screen("goal");
  EXPECT_TRUE(InMenu("menu")) << Screen("menu");
  EXPECT_TRUE(InMenu("again")) << Screen("again");
  expected.replace(15, 4, " 95 ");
  EXPECT_EQ(ReadFile(Dta()), expected);
  EXPECT_EQ(ReadFile(Dta()).substr(19, 11), kPrinter);
}

TEST_F(Flow, ChangeYourNameWritesRecordThree) {
  RunResult r = Run(Choose('f', 2) + "snapshot name\ntype Bob Jones\nkey Enter\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("name", "Your name is currently recorded as:  \"Ann Smith\"")) << Screen("name");
  EXPECT_TRUE(Shows("name", "Please enter your name.  _______________"));
  EXPECT_TRUE(InMenu("menu"));
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(150, "Bob Jones", kDays, kPrinter));
}

TEST_F(Flow, RemoveTheLastWeightAfterTheBlinkingQuestion) {
  RunResult r = Run(Choose('w', 3) + "snapshot asked\nwait 0.45\nsnapshot blink\ntype x\ntype n\n" +
                    Choose('w', 3) + "wait 1\ntype y\nsnapshot removed\nkey Enter\nsnapshot rest\n"
                    "key Enter\nwait 0.5\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  const std::string question = " Are you sure that you want to remove the last entry?  ";
  EXPECT_TRUE(Shows("asked", "All of your Weight Data")) << Screen("asked");
  EXPECT_EQ(Row("asked", 30), std::string(10, ' ') + question + "{Y/N)");
  EXPECT_EQ(Row("blink", 30), std::string(10, ' ') + question + "{Y/N)");
  // The question blinks: light magenta, then magenta, 0.4 seconds apart.
  const int left = 80, top = 464, right = 559, bottom = 479;
  auto asked = Picture("asked"), blink = Picture("blink");
  const int lightNow = CountColour(asked, left, top, right, bottom, 0xFF55FF);
  const int darkNow = CountColour(asked, left, top, right, bottom, 0xAA00AA);
  const int lightThen = CountColour(blink, left, top, right, bottom, 0xFF55FF);
  const int darkThen = CountColour(blink, left, top, right, bottom, 0xAA00AA);
  EXPECT_TRUE((lightNow > 500 && darkNow == 0 && darkThen > 500 && lightThen == 0) ||
              (darkNow > 500 && lightNow == 0 && lightThen > 500 && darkThen == 0))
      << lightNow << " " << darkNow << " " << lightThen << " " << darkThen;
  EXPECT_TRUE(Shows("removed", "Last Weight Removed")) << Screen("removed");
  EXPECT_TRUE(Shows("removed", "press any key to see remaining data plotted"));
  EXPECT_TRUE(Shows("rest", "All of your Weight Data - Last Entry Just Removed")) << Screen("rest");
  EXPECT_TRUE(Shows("rest", "06-04-24"));
  EXPECT_FALSE(Shows("rest", "06-05-24"));
  EXPECT_TRUE(InMenu("menu"));
  // "N" the first time changed nothing; "Y" moved record 1 back and blanked the record.
  Days kept(kDays.begin(), kDays.end() - 1);
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(150, "Ann Smith", kept, kPrinter) + std::string(15, ' '));
}

// The three export files as a reader expects them, for kDays.
std::string Csv() {
  std::string s;
  for (size_t i = 0; i < kDays.size(); ++i)
    s += std::to_string(i) + "," + std::to_string(kDays[i].second) + "\r\n";
  return s;
}
std::string Dif() {
  std::string s = "TABLE\r\n0,1\r\n\"SCALEPAD\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0," +
                  std::to_string(kDays.size()) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
  for (size_t i = 0; i < kDays.size(); ++i)
    s += "-1,0\r\nBOT\r\n0," + std::to_string(i) + "\r\nV\r\n0," + std::to_string(kDays[i].second) +
         "\r\nV\r\n";
  return s + "-1,0\r\nEOD\r\n";
}
std::string Dbf() {
  std::string s(521, '\0');
  s[0] = 2;
  s[1] = char(kDays.size());
  s[3] = 6, s[4] = 20, s[5] = 24;  // written on 06-20-2024
  s[6] = 19;
  s.replace(8, 4, "days"), s[19] = 'N', s[20] = 9;
  s.replace(24, 7, "weights"), s[35] = 'N', s[36] = 9;
  s[40] = 0x0D;
  auto field = [](std::string t) { t.resize(9, ' '); return t; };
  for (size_t i = 0; i < kDays.size(); ++i)
    s += " " + field(std::to_string(i)) + field(std::to_string(kDays[i].second));
  return s;
}

TEST_F(Flow, ExportEachFormatIntoTheCurrentDirectory) {
  struct Case {
    std::string choice;  // a key, or a click on the button
    std::string file;
    std::string bytes;
  };
  const Case cases[] = {
      {"type i\n", "SCALEPAD.DIF", Dif()},
      {"click 115 330\n", "SCALEPAD.DBF", Dbf()},
      {"type c\n", "SCALEPAD.CSV", Csv()},
  };
  for (const Case& c : cases) {
    // Up from the first item wraps to the last, the export.
    RunResult r = Run("type w\nkey Up\nkey Enter\nwait 0.5\nsnapshot choice\n" + c.choice +
                      "snapshot saved\nkey Enter\nwait 0.5\nsnapshot menu\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << c.file << r.standardError;
    EXPECT_TRUE(Shows("choice", "to export in dBASE II (*.DBF) format")) << Screen("choice");
    EXPECT_TRUE(Shows("saved", "data has been saved to \"C:" + c.file + "\"")) << Screen("saved");
    EXPECT_TRUE(InMenu("menu")) << c.file;
    EXPECT_EQ(ReadFile(User(c.file)), c.bytes) << c.file;
    EXPECT_EQ(ReadFile(Dta()), kBefore);
    fs::remove(User(c.file));
    EXPECT_EQ(FolderNames(driveC / "USER"), std::vector<std::string>{"SCALEPAD.DTA"}) << c.file;
  }
  // Esc writes nothing.
  RunResult r = Run("type w\nkey Up\nkey Enter\nwait 0.5\nkey Esc\nwait 0.5\nsnapshot menu\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(InMenu("menu")) << Screen("menu");
  EXPECT_EQ(FolderNames(driveC / "USER"), std::vector<std::string>{"SCALEPAD.DTA"});
}

TEST_F(Flow, EachGraphIsReachedAndLeftWithAKey) {
  // Ninety-five weights, so that the last 90 are offered too.
  const std::string many = DatabaseBytes(150, "Ann Smith", Consecutive("03-01-2024", 95, 200), kPrinter);
  SetDta(many);
  const char* const prompt = "press \"P\" to print this graph, \"W\" to show actual weights, any other key to exit";
  struct Case {
    int item;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {1, {"Ann Smith's Weights", "All Scalepads", "Last Ten Scalepads", prompt}},
      {2, {"Ann Smith's Weights", "Last 10 Scalepads", prompt}},
      {3, {"Last 30 Scalepads", prompt}},
      {4, {"Last 90 Scalepads", prompt}},
      {5, {"All of your Weights", prompt}},
      {6, {"Ann Smith's Weights", prompt}},
      {7, {"Example's Weights", "All Scalepads", "12-12-96", "12-31-96", "12-22-96"}},
  };
  std::string script;
  for (const Case& c : cases) {
    std::string n = std::to_string(c.item);
    script += Choose('g', c.item);
    if (c.item == 6) script += "snapshot selector\nkey Enter\n";
    script += "snapshot graph" + n + "\ntype x\nwait 0.5\nsnapshot menu" + n + "\n";
  }
  RunResult r = Run(script + "key Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  for (const Case& c : cases) {
    std::string n = std::to_string(c.item);
    for (const auto& text : c.shown) EXPECT_TRUE(Shows("graph" + n, text)) << n << " " << text << "\n" << Screen("graph" + n);
    EXPECT_TRUE(InMenu("menu" + n)) << n << "\n" << Screen("menu" + n);
  }
  EXPECT_TRUE(Shows("selector", "All of your Weights")) << Screen("selector");
  EXPECT_TRUE(Shows("selector", "Press \"F1\" for Instructions"));
  EXPECT_TRUE(Shows("selector", "points = 95"));
  // The selected range's title is centred with its two blanks on each side.
  EXPECT_EQ(Row("graph6", 5), std::string(30, ' ') + "  Selected Weights");
  EXPECT_EQ(ReadFile(Dta()), many);

  // With 36 weights the last 90 are not offered: Enter on it keeps the menu.
  SetDta(kBefore);
  r = Run(Choose('g', 4) + "snapshot still\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("still", "Graph the last 90 weights")) << Screen("still");
  EXPECT_FALSE(Shows("still", "Last 90 Scalepads"));
}

// The bytes that printing help page `page` sends to the printer.
std::string PrintedPage(int page) {
  messageLines = {};
  FillHelpPage(page);
  std::string bytes;
  for (int i = 1; i <= 25; ++i) {
    std::string line = messageLines[i];
    if (line.empty()) break;
    size_t bullet = line.find('\xF9');
    if (bullet != std::string::npos) line[bullet] = '*';
    bytes += "     " + line + "\r\n";
  }
  messageLines = {};
  return bytes + "\f";
}

TEST_F(Flow, EachHelpItemPrintsThePageOnWhichPIsPressed) {
  // A folder port: each printed page is a job file of its own there.
  const std::string printer = driveC / "printed/";
  // The menu opens with Help pulled down. Item 2 is three pages: "P" is
  // pressed on the second only; every other item has one page.
  std::string script, expected;
  const int pages[] = {0, 1, 2, 5, 6, 7, 8, 9};
  for (int item = 1; item <= 7; ++item) {
    std::string n = std::to_string(item);
    for (int i = 1; i < item; ++i) script += "key Down\n";
    script += "key Enter\nwait 0.5\n";
    if (item == 2) {
      script += "snapshot page2a\nkey Enter\nwait 0.5\nsnapshot page2b\ntype p\nwait 0.5\nsnapshot page2c\ntype x\n";
      expected += PrintedPage(3);
    } else {
      script += "snapshot page" + n + "\ntype p\n";
      expected += PrintedPage(pages[item]);
    }
    script += "wait 0.5\nsnapshot menu" + n + "\n";
  }
  RunResult r = Run(script + "key Esc\n", {"M"}, {{"SCALEPAD_LPT1", printer}});
  if (r.standardError.find("ShowPrintableMessage is not built yet") != std::string::npos)
    GTEST_SKIP() << "waiting for: ShowPrintableMessage (help page display and printing)";
  EXPECT_EQ(r.status, 0) << r.standardError;
  const char* const titles[] = {"", "Why SCALEPAD?", "", "Normal use of SCALEPAD:", "Graph Viewing Options:",
                                "Printing your data:", "Modifying Weights Entered into the Scalepad Database:",
                                "Keeping your databases current on more than one computer:"};
  for (int item = 1; item <= 7; ++item) {
    std::string n = std::to_string(item);
    if (item != 2) {
      EXPECT_TRUE(Shows("page" + n, titles[item])) << n << "\n" << Screen("page" + n);
      EXPECT_TRUE(Shows("page" + n, "Press \"P\" to print this message, any other key to continue")) << n;
    }
    EXPECT_TRUE(InMenu("menu" + n)) << n << "\n" << Screen("menu" + n);
  }
  EXPECT_TRUE(Shows("page2a", "Installation Instructions & Suggestions:"));
  EXPECT_TRUE(Shows("page2b", "Installation Instructions & Suggestions for multiple users:"));
  EXPECT_TRUE(Shows("page2c", "To use Windows as a menu program for the batch files that were described on"));
  std::vector<std::string> jobs;  // named by time and number: in the order printed
  for (const auto& entry : std::filesystem::directory_iterator(driveC / "printed"))
    jobs.push_back(entry.path().string());
  std::sort(jobs.begin(), jobs.end());
  EXPECT_EQ(jobs.size(), 7u);
  std::string printed;
  for (const std::string& job : jobs) printed += ReadFile(job);
  EXPECT_EQ(printed, expected);
  EXPECT_NE(expected.find("       * "), std::string::npos);  // page 1's bullets
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

TEST_F(Flow, ExampleDatabaseAndBackToYourOwn) {
  const std::string example = ReadFile(DistPath("EXAMPLE.DTA"));
  ASSERT_FALSE(example.empty());
  WriteFile(driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA", example);
  const std::string allWeights = Choose('g', 5);
  // The sample in use (its graph), then back to the user's own weights.
  RunResult r = Run(Choose('f', 1) + "type f\nsnapshot file\ntype h\n" + allWeights +
                    "snapshot sample\ntype x\nwait 0.5\n" + Choose('f', 1) + "type f\nsnapshot file2\ntype h\n" +
                    allWeights + "snapshot own\ntype x\nwait 0.5\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("file", "load your database")) << Screen("file");
  EXPECT_TRUE(Shows("sample", "Example's Weights")) << Screen("sample");
  EXPECT_TRUE(Shows("file2", "load the \"Example\" database")) << Screen("file2");
  EXPECT_TRUE(Shows("own", "Ann Smith's Weights")) << Screen("own");
  EXPECT_EQ(ReadFile(Found(driveC / "BRODMARK/SCALEPAD", "SAVEDIR.TMP")), "C:\\USER\r\n");

  // Restarted by the print program while the sample was in use: the menu
  // opens on the sample, and "load your database" goes back to the user's.
  r = Run(allWeights + "snapshot sample2\ntype x\nwait 0.5\n" + Choose('f', 1) + allWeights +
              "snapshot own2\ntype x\nwait 0.5\nkey Esc\n",
          {"win", "ExampleDatabaseLoaded"});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("sample2", "Example's Weights")) << Screen("sample2");
  EXPECT_TRUE(Shows("own2", "Ann Smith's Weights")) << Screen("own2");
  EXPECT_EQ(ReadFile(Dta()), kBefore);
  EXPECT_EQ(ReadFile(driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA"), example);
}

TEST_F(Flow, TodaysWeightButtonEntersTheWeightAndIsThenDisabled) {
  // Button 1's label, text row 3 from column 18.
  const int left = 136, top = 32, right = 255, bottom = 47;
  RunResult r = Run("snapshot before\nclick 200 40\nwait 1\nsnapshot entry\ntype 158\nkey Enter\n"
                    "snapshot graphs\nkey Enter\nwait 0.5\nsnapshot after\nclick 200 40\nwait 1\n"
                    "snapshot still\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("entry", "How much do you weigh today? ___")) << Screen("entry");
  EXPECT_TRUE(Shows("graphs", "All Scalepads")) << Screen("graphs");
  EXPECT_TRUE(InMenu("after")) << Screen("after");
  EXPECT_TRUE(InMenu("still")) << Screen("still");
  // Black text on the button before, white text after (the underline too).
  EXPECT_GT(CountColour(Picture("before"), left, top, right, bottom, kBlack), 100);
  EXPECT_EQ(CountColour(Picture("before"), left, top, right, bottom, kWhite), 0);
  EXPECT_EQ(CountColour(Picture("after"), left, top, right, bottom, kBlack), 0);
  EXPECT_GT(CountColour(Picture("after"), left, top, right, bottom, kWhite), 100);
  EXPECT_EQ(CountColour(Picture("still"), left, top, right, bottom, kWhite),
            CountColour(Picture("after"), left, top, right, bottom, kWhite));
  Days withToday = kDays;
  withToday.emplace_back(kToday, 158);
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(150, "Ann Smith", withToday, kPrinter));
}

TEST_F(Flow, EscTheControlBoxAndFileExitEndTheProgram) {
  // Lines after the ending one are never read: a run that went on would
  // use up the script and end with status 3.
  const std::pair<const char*, bool> cases[] = {
      {"key Esc\nkey Enter\n", false},                    // at once, Help open
      {"type w\nkey Down\nkey Esc\nkey Enter\n", false},   // inside an open pull-down
      {"click 5 5\nsnapshot control\nclick 60 24\nkey Enter\n", true},  // the control box menu
      {"type f\nkey Up\nkey Enter\nkey Enter\n", false},  // File, "Exit SCALEPAD"
  };
  for (const auto& [script, mouse] : cases) {
    RunResult r = Run(script, {"M"}, {}, mouse);
    EXPECT_EQ(r.status, 0) << script << r.standardError;
    EXPECT_EQ(r.standardError, "") << script;
    EXPECT_EQ(ReadFile(Dta()), kBefore) << script;
  }
  EXPECT_TRUE(Shows("control", " Exit SCALEPAD")) << Screen("control");
}

TEST_F(Flow, DocumentationModeOffersOnlyHelp) {
  // Buttons, Weights and Graphs items and File 1-3 do nothing; File 4 exits.
  // A refused choice leaves its pull-down open, so Help is opened in
  // between to take each menu from its first item.
  std::string script = "snapshot doc\ntype t\ntype d\ntype n\nclick 200 40\nclick 500 40\n";
  for (auto [menu, item] : {std::pair{'w', 1}, {'w', 2}, {'w', 7}, {'g', 1}, {'g', 7}, {'f', 1}, {'f', 2}, {'f', 3}})
    script += "type h\n" + Choose(menu, item);
  script += "type h\ntype w\nsnapshot weights\ntype h\nsnapshot still\n" + Choose('f', 4);
  RunResult r = Run(script, {"?"});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(InMenu("doc")) << Screen("doc");
  EXPECT_TRUE(Shows("doc", "Why SCALEPAD?"));
  EXPECT_TRUE(Shows("weights", "Export your weight table to be read by another program")) << Screen("weights");
  EXPECT_TRUE(InMenu("still")) << Screen("still");
  // The three buttons' labels are drawn white, none black.
  auto doc = Picture("doc");
  for (auto [left, right] : {std::pair{136, 255}, {296, 407}, {448, 575}}) {
    EXPECT_EQ(CountColour(doc, left, 32, right, 47, kBlack), 0) << left;
    EXPECT_GT(CountColour(doc, left, 32, right, 47, kWhite), 50) << left;
  }
  // Inside the Weights pull-down every item is light grey: no black text.
  auto weights = Picture("weights");
  EXPECT_EQ(CountColour(weights, 48, 81, 503, 191, kBlack), 0);
  EXPECT_GT(CountColour(weights, 48, 81, 503, 191, kGrey), 500);
  EXPECT_EQ(ReadFile(Dta()), kBefore);
  EXPECT_EQ(FolderNames(driveC / "USER"), std::vector<std::string>{"SCALEPAD.DTA"});
}

TEST_F(Flow, ADiskFullGoalSaveIsReportedAndTheMenuComesBack) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string goal = Choose('w', 2) + "type 160\nkey Enter\n";
  // Which disk change is the goal's write, from a run without a fault.
  TempDir logDir;
  Run(goal + "key Esc\n", {"M"}, {{"SCALEPAD_FAULT_LOG", logDir / "log"}});
  SetDta(kBefore);
  std::istringstream log(ReadFile(logDir / "log"));
  int number = 0, put = 0;
  std::string what, name;
  while (log >> number >> what >> name)
    if (what == "put" && put == 0) put = number;
  ASSERT_GT(put, 0) << ReadFile(logDir / "log");
  RunResult r = Run(goal + "snapshot error\nkey Enter\nwait 0.5\nsnapshot menu\nkey Esc\n", {"M"},
                    {{"SCALEPAD_FAULT_AT", std::to_string(put)}, {"SCALEPAD_FAULT_CODE", "61"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("error", "disk full")) << Screen("error");
  EXPECT_TRUE(Shows("error", "press any key to continue"));
  EXPECT_TRUE(InMenu("menu")) << Screen("menu");
  EXPECT_EQ(ReadFile(Dta()), kBefore);
}

}  // namespace
