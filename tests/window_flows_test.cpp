// What a user meets, in the real window: each flow runs once in an SDL2
// window on an X server of its own, with the keys sent by xdotool, and once
// headless with the same keys. At every moment that matters the window is
// captured and compared pixel for pixel with the headless snapshot, and the
// snapshot's text must show the words of that screen, so that a dark or
// empty pair of screens cannot pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

using Days = std::vector<std::pair<std::string, int>>;

// Twelve weights, 06-01-1995 to 06-12-1995, from 160 down.
Days TwelveDays() {
  Days days;
  for (int d = 1; d <= 12; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "06-%02d-1995", d);
    days.push_back({date, 160 - d / 2});
  }
  return days;
}

const std::string kInstall = "BRODMARK/SCALEPAD";

struct Flow {
  std::string name;
  std::vector<std::string> arguments;       // SCALEPAD.EXE's command tail
  std::function<void(const std::string&)> prepare;  // fills drive C (the user works in C:\USER)
  bool printerFile = false;                 // LPT1 goes to a file
  std::vector<FlowStep> steps;
  std::string dta;                          // SCALEPAD.DTA at the end, byte for byte
};
void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

void Installed(const std::string& c) {
  WriteFile(c + "/" + kInstall + "/SCALEPAD.EXE", "");
  MakeDirectories(c + "/USER");
}

void InstalledWithTwelveDays(const std::string& c) {
  Installed(c);
  WriteFile(c + "/USER/SCALEPAD.DTA", DatabaseBytes(150, "Ann", TwelveDays()));
}

// The whole distribution in the install folder, as the print cycle needs it.
void InstalledWithPrintProgram(const std::string& c) {
  InstalledWithTwelveDays(c);
  for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
    fs::copy_file(DistPath(file), c + "/" + kInstall + "/" + file, fs::copy_options::overwrite_existing);
}


std::vector<Flow> Flows() {
  Days withToday = TwelveDays();
  withToday.push_back({"06-16-1995", 151});
  return {
      {"FirstRun",
       {},
       Installed,
       false,
       {MomentStep("intro",
                   {"I did not find your SCALEPAD database file and assume that", "press any key to continue"}),
        KeyStep("Enter"),
        TypeStep("Ann"),
        MomentStep("name", {"Please enter your name.  Ann____________"}),
        KeyStep("Enter"),
        TypeStep("150"),
        KeyStep("Enter"),
        MomentStep("confirm", {"Your name is Ann.", "Your weight goal is 150 lbs."}),
        TypeStep("y"),
        MomentStep("question", {"Did you weigh yourself today Ann?", "I will weigh myself later today"}),
        TypeStep("y"),
        MomentStep("entry", {"How much do you weigh today? ___"}),
        TypeStep("152"),
        KeyStep("Enter"),
        MomentStep("initialized", {"The SCALEPAD database has been initialized, Ann.",
                               "please press any key to see a sample graph"}),
        KeyStep("Enter"),
        MomentStep("sample", {"Example's Weights", "12-12-96", "12-22-96"})},
       DatabaseBytes(150, "Ann", {{"06-16-1995", 152}})},
      {"DailyEntry",
       {},
       InstalledWithTwelveDays,
       false,
       {MomentStep("question", {"Did you weigh yourself today Ann?", "I weighed myself today"}),
        TypeStep("y"),
        MomentStep("entry", {"How much do you weigh today? ___"}),
        TypeStep("151"),
        KeyStep("Enter"),
        MomentStep("graphs", {"Ann's Weights", "All Scalepads", "Last Ten Scalepads", "06-16-95"})},
       DatabaseBytes(150, "Ann", withToday)},
      {"Menu",
       {"M"},
       InstalledWithTwelveDays,
       false,
       {MomentStep("menu", {"Why SCALEPAD?", "Using SCALEPAD on more than 1 computer", kMenuFooter}),
        TypeStep("g"),
        MomentStep("graphs_menu", {"Graph all data AND last 10 weights", "Show a sample graph"}),
        KeyStep("Down"),
        KeyStep("Enter"),
        MomentStep("last_ten", {"Ann's Weights", "Last 10 Scalepads"})},
       DatabaseBytes(150, "Ann", TwelveDays())},
      {"PrintProgramDriverList",
       {"G"},
       InstalledWithPrintProgram,
       true,
       {MomentStep("graphs", {"Ann's Weights", "press \"P\" to print this graph"}),
        TypeStep("p"),
        // The list's first prompt blinks: the window must match it in its visible phase.
        MomentStep("list", {"Please select the appropriate driver for your printer", "press \"F1\" for instructions",
                        "LaserJet/DesketJet - All Models     PCL75.PRD"}),
        KeyStep("Up"),  // at the top of the list: only the prompt stops blinking
        MomentStep("steady", {"press \"F1\" for instructions", "Printer Model"}),
        KeyStep("Esc"),
        MomentStep("menu", {"Why SCALEPAD?", kMenuFooter})},
       DatabaseBytes(150, "Ann", TwelveDays())},
  };
}

// SCALEPAD.DTA in C:\USER, whatever the case of its host name.
std::string Dta(const std::string& c) {
  for (const auto& entry : fs::directory_iterator(c + "/USER")) {
    std::string name = entry.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name == "SCALEPAD.DTA") return ReadFile(entry.path().string());
  }
  return "<no SCALEPAD.DTA>";
}

class WindowFlow : public ::testing::TestWithParam<Flow> {
 protected:
  void SetUp() override {
    std::string missing = MissingWindowTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  }
};

TEST_P(WindowFlow, TheWindowShowsWhatTheHeadlessSnapshotsShow) {
  const Flow& flow = GetParam();
  TempDir root;
  const std::string windowC = root / "window/C", headlessC = root / "headless/C", shots = root / "shots";
  MakeDirectories(shots);
  flow.prepare(windowC);
  flow.prepare(headlessC);
  const std::string date = "06-16-1995";

  // Headless first: its snapshots are what the window must show.
  ProgramRun run;
  run.arguments = flow.arguments;
  run.workingDirectory = headlessC + "/USER";
  run.drives = {{'C', headlessC}};
  run.script = FlowScript(flow.steps);
  run.snapshots = shots;
  run.date = date;
  run.mouse = false;
  if (flow.printerFile) run.environment["SCALEPAD_LPT1"] = root / "headless/lpt1.prn";
  RunResult headless = RunHeadless(run, 60);
  ASSERT_EQ(headless.status, 3) << "the script runs out on the last screen\n" << headless.standardError;
  EXPECT_EQ(Dta(headlessC), flow.dta);

  XServer server(root / "x");
  ASSERT_TRUE(server.Running()) << server.Log();
  Settings more;
  if (flow.printerFile) more.push_back({"SCALEPAD_LPT1", root / "window/lpt1.prn"});
  Settings settings = WindowSettings(server, root / "window", {{'C', windowC}}, date, more);
  std::vector<std::string> argv = {DistPath("SCALEPAD.EXE")};
  argv.insert(argv.end(), flow.arguments.begin(), flow.arguments.end());
  const std::string log = root / "window/program.log";
  pid_t program = Spawn(argv, settings, log, windowC + "/USER");
  ASSERT_GT(program, 0);

  ScalepadWindow window(server);
  if (!window.Find()) {
    Stop(program);
    FAIL() << "no window titled SCALEPAD\n" << ReadFile(log);
  }
  PlayFlow(window, server, flow.steps, shots, log);
  Stop(program);
  EXPECT_EQ(Dta(windowC), flow.dta);
  if (flow.printerFile) {
    EXPECT_FALSE(FileExists(root / "window/lpt1.prn")) << "nothing was printed";
    EXPECT_FALSE(FileExists(root / "headless/lpt1.prn")) << "nothing was printed";
  }
}

INSTANTIATE_TEST_SUITE_P(Flows, WindowFlow, ::testing::ValuesIn(Flows()),
                         [](const ::testing::TestParamInfo<Flow>& info) { return info.param.name; });

}  // namespace
