// Ctrl+C: the screen as a PNG picture on the desktop's clipboard, so that a
// graph can be pasted into a message. SDL has only a text clipboard, and a
// selection served by this program would vanish whenever it loads the next
// one in its place (the print cycle) or ends; so the picture is handed to
// the desktop's own clipboard tool, which keeps serving it: wl-copy on
// Wayland, xclip on X11.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backends/sdl/sdl_internal.h"
#include "platform/video/snapshot.h"

extern char** environ;

namespace backend::sdl {
namespace {

// The clipboard tool for this desktop, as an argument vector.
std::vector<std::string> ClipboardTool() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) return {"wl-copy", "--type", "image/png"};
  return {"xclip", "-selection", "clipboard", "-target", "image/png", "-in"};
}

// Runs the tool with `bytes` on its standard input; true when it took them.
// The tool gets none of this program's other descriptors (the database
// lock among them: a tool that stays to serve the clipboard must not hold it).
bool Hand(const std::vector<std::string>& tool, const std::string& bytes) {
  int ends[2];
  // A socket rather than a pipe: a tool that ends early gives an error, not SIGPIPE.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv;
  for (const std::string& a : tool) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  bool sent = spawned == 0;
  for (std::size_t done = 0; sent && done < bytes.size();) {
    ssize_t n = send(ends[0], bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) sent = false;
    else done += static_cast<std::size_t>(n);
  }
  close(ends[0]);
  if (spawned != 0) return false;
  // The tool reads its input, leaves a copy of itself to serve the clipboard, and ends.
  int status = 0;
  pid_t waited = -1;
  do waited = waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  return waited == pid && sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void CopyScreen() {
  if (!WindowOpen()) return;
  int height = 0;
  const std::uint32_t* shown = ShownFrame(height);
  std::string png = FramePng(shown, height);
  std::vector<std::string> tool = ClipboardTool();
  if (png.empty() || !Hand(tool, png)) {
    std::fprintf(stderr, "the screen could not be copied to the clipboard: %s did not take it (is it installed?)\n",
                 tool[0].c_str());
    Bell();
  }
}

}  // namespace backend::sdl
