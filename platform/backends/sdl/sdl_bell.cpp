// The bell: a short square-wave tone like the PC speaker's, through SDL
// audio. The audio device is opened when the first bell rings; without one
// the bell is silent.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/backends/sdl/sdl_internal.h"

namespace backend::sdl {
namespace {

constexpr int kRate = 22050;
constexpr int kTone = 800;            // Hz
constexpr double kLength = 0.25;      // seconds
constexpr std::int16_t kLevel = 4000;

struct Speaker {
  SDL_AudioDeviceID device = 0;
  bool unavailable = false;  // no audio device could be opened: the bell is silent
  std::vector<std::int16_t> tone;  // one bell's samples
};

Speaker speaker;

bool OpenDevice();

// Opens the audio device. The sound libraries report a missing sound card
// on standard error; a bell without one is silent there too.
bool OpenAudio() {
  if (speaker.device != 0) return true;
  if (speaker.unavailable) return false;
  std::fflush(stderr);
  int savedError = dup(STDERR_FILENO);
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedError >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  if (quiet >= 0) close(quiet);
  bool opened = OpenDevice();
  if (savedError >= 0) {
    dup2(savedError, STDERR_FILENO);
    close(savedError);
  }
  speaker.unavailable = !opened;
  return opened;
}

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (speaker.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(speaker.device, 0);
  speaker.tone.resize(static_cast<std::size_t>(kRate * kLength));
  for (std::size_t i = 0; i < speaker.tone.size(); ++i)  // half periods counted exactly, not rounded
    speaker.tone[i] = (i * 2 * kTone / kRate) % 2 == 0 ? kLevel : static_cast<std::int16_t>(-kLevel);
  return true;
}

}  // namespace

void Bell() {
  if (!OpenAudio()) return;
  // A bell while one still sounds does not queue up behind it.
  if (SDL_GetQueuedAudioSize(speaker.device) > 0) return;
  SDL_QueueAudio(speaker.device, speaker.tone.data(),
                 static_cast<Uint32>(speaker.tone.size() * sizeof(std::int16_t)));
}

void CloseBell() {
  if (speaker.device != 0) {
    SDL_CloseAudioDevice(speaker.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  speaker.device = 0;
}

}  // namespace backend::sdl
