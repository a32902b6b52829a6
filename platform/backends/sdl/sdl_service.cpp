// A job that may block for long (a print job written to a slow port, a
// spooler or a chooser that takes its time) runs on a worker thread while
// the program's own thread, the one SDL's video started on, goes on
// answering the window's events and showing what changed. The job touches
// neither the adapter nor the window; the program's thread does nothing
// else until the job is done. The worker hands back the job's errno.
#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/backends/sdl/sdl_internal.h"

namespace backend::sdl {
namespace {

// The longest the program's thread waits for an event before it looks at
// the adapter again (long work that draws is shown as often).
constexpr int kServiceMilliseconds = 20;

struct Worker {
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
  const std::function<void()>* job = nullptr;  // the job to run, until it is done
  bool done = false;
  int jobErrno = 0;
  bool stopping = false;
  Uint32 doneEvent = 0;  // the event that wakes the program's thread when a job ends
};

Worker worker;

void Serve() {
  std::unique_lock<std::mutex> held(worker.lock);
  while (true) {
    worker.changed.wait(held, [] { return worker.job != nullptr || worker.stopping; });
    if (worker.stopping) return;
    const std::function<void()>* job = worker.job;
    held.unlock();
    errno = 0;
    (*job)();
    const int jobErrno = errno;
    held.lock();
    worker.job = nullptr;
    worker.jobErrno = jobErrno;
    worker.done = true;
    SDL_Event wake{};
    wake.type = worker.doneEvent;
    SDL_PushEvent(&wake);
  }
}

bool Done() {
  std::lock_guard<std::mutex> held(worker.lock);
  return worker.done;
}

}  // namespace

void RunBlocking(const std::function<void()>& job) {
  // Without a window there is nothing to answer; a job's own blocking call runs where it is.
  if (!WindowWanted() || std::this_thread::get_id() == worker.thread.get_id()) {
    job();
    return;
  }
  Pump();
  Refresh();
  if (worker.doneEvent == 0) worker.doneEvent = SDL_RegisterEvents(1);
  if (worker.doneEvent == static_cast<Uint32>(-1)) {
    job();  // no event left to wake this thread with
    return;
  }
  if (!worker.thread.joinable()) {
    worker.stopping = false;
    worker.thread = std::thread(Serve);
  }
  {
    std::lock_guard<std::mutex> held(worker.lock);
    worker.job = &job;
    worker.done = false;
  }
  worker.changed.notify_one();
  while (!Done()) {
    int ms = static_cast<int>(std::min(0.001 * kServiceMilliseconds, NextBlinkChange()) * 1000) + 1;
    SDL_WaitEventTimeout(nullptr, ms);
    Pump();
    Refresh();
  }
  errno = worker.jobErrno;
}

void StopWorker() {
  if (!worker.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> held(worker.lock);
    worker.stopping = true;
  }
  worker.changed.notify_one();
  worker.thread.join();
}

}  // namespace backend::sdl
