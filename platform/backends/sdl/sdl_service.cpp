// While the program blocks in a system call (a print job written to a slow
// port, a spooler that takes its time), a helper thread keeps the window
// answering: it handles the window's events and shows what changed every
// few milliseconds. The program's own thread touches neither the adapter
// nor the window until the call returns, and the hand-over of both goes
// through one lock, so the two threads never use them at the same time.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/backends/sdl/sdl_internal.h"

namespace backend::sdl {
namespace {

constexpr auto kServiceInterval = std::chrono::milliseconds(20);

std::mutex lock;
std::condition_variable changed;
bool blocking = false;
bool stopping = false;
std::thread helper;

void Serve() {
  std::unique_lock<std::mutex> held(lock);
  while (!stopping) {
    changed.wait(held, [] { return blocking || stopping; });
    while (blocking && !stopping) {
      if (changed.wait_for(held, kServiceInterval, [] { return !blocking || stopping; })) break;
      Pump();
      Refresh();
    }
  }
}

}  // namespace

void BeginBlocking() {
  if (!state.wanted) return;
  Pump();
  Refresh();
  if (!helper.joinable()) {
    stopping = false;
    helper = std::thread(Serve);
  }
  {
    std::lock_guard<std::mutex> held(lock);
    blocking = true;
  }
  changed.notify_one();
}

void EndBlocking() {
  {
    std::lock_guard<std::mutex> held(lock);
    blocking = false;
  }
  changed.notify_one();
}

void StopService() {
  if (!helper.joinable()) return;
  {
    std::lock_guard<std::mutex> held(lock);
    stopping = true;
    blocking = false;
  }
  changed.notify_one();
  helper.join();
}

}  // namespace backend::sdl
