// Waiting for a key: processor time per second of waiting, with the SDL2
// window (on the X server of $DISPLAY, or an Xvfb started here) and headless
// (per second of virtual time); and the time from start to the first frame
// shown in the window.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/control.h"
#include "platform/host.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"

namespace {

// User and system time of the whole process, all threads included, so a difference of two readings
// also counts work done by library threads.
double ProcessorSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sixteen vertical bars, each 40 pixels wide and in its own colour; the last runs from x = 600 to
// 639 and so fills the width. The display is switched back on once they are all drawn.
void Draw() {
  vga::SetDisplayEnabled(false);
  for (int i = 0; i < 16; ++i) vga::FillRectangle(i * 40, 0, i * 40 + 39, 479, i);
  vga::SetDisplayEnabled(true);
}

// Returns 0 when a display is already set, so that the caller stops just a server started here.
// Otherwise it waits up to 100 x 50 ms = 5 s for the server's socket, since a client that connects
// earlier would be refused.
pid_t StartXvfb() {
  if (std::getenv("DISPLAY")) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    execlp("Xvfb", "Xvfb", ":77", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X77"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  setenv("DISPLAY", ":77", 1);
  return pid;
}

void Window() {
  pid_t xvfb = StartXvfb();
  setenv("SCALEPAD_VIDEO", "sdl", 1);
  setenv("SCALEPAD_SCALE", "1", 1);
  // The window's place is kept in a folder of the run's own, not the user's.
  char state[] = "/tmp/bench_input-XXXXXX";
  if (mkdtemp(state)) setenv("XDG_STATE_HOME", state, 1);
  char name[] = "bench_input";
  char* argv[] = {name, nullptr};
  control::RunProgram([&] {
    double start = Now();
    host::Start(1, argv, "BENCH.EXE");
    if (!vga::SetMode(0x12)) {
      std::printf("window: no display\n");
      return;
    }
    Draw();
    input::PollKey();  // the first poll presents the frame
    std::printf("window: start to first presented frame %.1f ms\n", (Now() - start) * 1000);
    for (int round = 0; round < 3; ++round) {
      double cpu = ProcessorSeconds(), wall = Now();
      while (Now() - wall < 2.0) input::PollKey();
      std::printf("window: waiting for a key, %.2f%% of one core (%.2f ms processor per second)\n",
                  100 * (ProcessorSeconds() - cpu) / (Now() - wall),
                  1000 * (ProcessorSeconds() - cpu) / (Now() - wall));
    }
    control::EndProgram(0);
  });
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    unsetenv("DISPLAY");
  }
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  unsetenv("XDG_STATE_HOME");
}

// The script makes PollKey return empty text until the 600 virtual seconds have passed and Esc
// arrives, which ends the loop. Processor time is then divided by virtual seconds, as the real
// time spent says little about a simulated wait.
void Headless() {
  std::string script = "/tmp/bench_input_script_" + std::to_string(getpid());
  std::ofstream(script) << "wait 600\nkey Esc\n";
  setenv("SCALEPAD_VIDEO", "headless", 1);
  setenv("SCALEPAD_INPUT", script.c_str(), 1);
  char name[] = "bench_input";
  char* argv[] = {name, nullptr};
  host::Start(1, argv, "BENCH.EXE");
  control::RunProgram([&] {
    vga::SetMode(0x12);
    Draw();
    double cpu = ProcessorSeconds(), wall = Now(), virtualStart = timer::TimeOfDay();
    while (input::PollKey().empty()) {
    }
    double virtualSeconds = timer::TimeOfDay() - virtualStart;
    std::printf("headless: %.0f virtual seconds of waiting in %.1f ms real, %.3f ms processor per virtual second\n",
                virtualSeconds, (Now() - wall) * 1000, 1000 * (ProcessorSeconds() - cpu) / virtualSeconds);
    control::EndProgram(0);
  });
  unlink(script.c_str());
}

}  // namespace

int main() {
  // The order of the two is free as far as the video setting goes: each sets SCALEPAD_VIDEO itself
  // before it calls host::Start.
  Window();
  Headless();
  return 0;
}
