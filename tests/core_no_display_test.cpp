// Without any display to show the 640x480 screen on, SCALEPAD says so in the
// terminal, waits for a key and ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

TEST(NoDisplay, SaysSoInTheTerminalAndEnds) {
  TempDir c;
  ProgramRun run;
  run.drives = {{'C', c.path()}};
  // The window backend with nowhere to open a window; standard input is at its
  // end, which counts as the key.
  run.environment = {{"SCALEPAD_VIDEO", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  RunResult result = RunHeadless(run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("Your current computer configuration does not support VGA graphics!\n"
                                       "SCALEPAD requires VGA graphics to run.\n"
                                       "\n"
                                       "press any key to exit"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_FALSE(FileExists(c / "SCALEPAD.DTA"));
  EXPECT_FALSE(FileExists(c / "scalepad.dta"));
}

// A window module that cannot be loaded (a damaged or foreign file beside
// the program) is named on standard error, and the program goes on as when
// no window can be opened.
TEST(NoDisplay, AWindowModuleThatCannotBeLoadedIsNamedAndTheTerminalAnswers) {
  TempDir c, programs;
  const std::string copy = programs / "SCALEPAD.EXE";
  std::filesystem::copy_file(DistPath("SCALEPAD.EXE"), copy);
  WriteFile(programs / "scalepad-window.so", "not a shared object\n");
  ProgramRun run;
  run.program = std::filesystem::relative(copy, SCALEPAD_DIST).string();
  run.drives = {{'C', c.path()}};
  run.environment = {{"SCALEPAD_VIDEO", ""}};
  RunResult result = RunHeadless(run);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_NE(result.standardError.find("no window can be opened: the window module cannot be loaded: " +
                                      programs / "scalepad-window.so"),
            std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardOutput.find("Your current computer configuration does not support VGA graphics!\n"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_FALSE(FileExists(c / "SCALEPAD.DTA"));
}

// On a terminal the message stands on a cleared screen; the notes about the
// missing window go to standard error.
TEST(NoDisplay, ClearsTheTerminalBeforeTheMessage) {
  TempDir c;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string program = DistPath("SCALEPAD.EXE");
  const std::string drive = "SCALEPAD_DRIVE_C=" + c.path();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int nothing = open("/dev/null", O_RDWR);  // no key to come: the end of input counts as one
    dup2(nothing, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    close(master);
    const char* argv[] = {program.c_str(), nullptr};
    const char* envp[] = {"PATH=/usr/bin:/bin", "DISPLAY=", "WAYLAND_DISPLAY=", drive.c_str(), nullptr};
    execve(program.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
    _exit(127);
  }
  close(slave);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(output,
            "\x1b[H\x1b[2J"
            "Your current computer configuration does not support VGA graphics!\r\n"
            "SCALEPAD requires VGA graphics to run.\r\n"
            "\r\n"
            "press any key to exit\r\n");
}

}  // namespace
