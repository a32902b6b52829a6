// The folder chooser: the desktop portal's FileChooser over the session
// bus, else zenity --file-selection --directory, its output read through a
// pipe.
#include "platform/desktop/folder_chooser.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"

extern char** environ;

namespace host {
namespace {

constexpr size_t kMostOutput = 65536;

// An absolute path naming a directory, as the host names it; "" otherwise.
std::string ExistingFolder(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\n') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return "";
  char real[PATH_MAX];
  struct stat st;
  if (realpath(path.c_str(), real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return "";
  return real;
}

// zenity's answer as a folder: one absolute path ending in a line end.
std::string FolderIn(std::string output) {
  if (output.empty() || output.back() != '\n') return "";
  output.pop_back();
  return ExistingFolder(output);
}

// The portal's answer to one request: its Response signal.
struct PortalWait {
  bool answered = false;
  guint32 response = 2;
  std::string uri;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &wait->response, &results);
  const gchar** uris = nullptr;
  if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr)
    wait->uri = uris[0];
  g_free(uris);
  g_variant_unref(results);
  wait->answered = true;
}

// The desktop portal's folder chooser. False when there is no session bus
// or no portal on it, so that the caller tries the next chooser.
bool PortalChooseFolder(const std::string& title, FolderChoice& choice) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return false;  // never start a bus of our own
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  bool reached = false;
  if (bus != nullptr) {
    // The request's object path is known before the call, so the answer
    // cannot come before the subscription.
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
    for (char& c : sender)
      if (c == '.') c = '_';
    const std::string token = "scalepad" + std::to_string(getpid());
    const std::string request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    PortalWait wait;
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "org.freedesktop.portal.Request", "Response", request.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.FileChooser", "OpenFile",
        g_variant_new("(ssa{sv})", "", title.c_str(), &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (reply != nullptr) {
      reached = true;
      g_variant_unref(reply);
      while (!wait.answered && !g_dbus_connection_is_closed(bus)) g_main_context_iteration(context, TRUE);
      if (wait.answered && wait.response == 0) {
        gchar* path = g_filename_from_uri(wait.uri.c_str(), nullptr, nullptr);
        if (path != nullptr) choice.folder = ExistingFolder(path);
        g_free(path);
      }
      choice.answer = choice.folder.empty() ? ChooserAnswer::Cancelled : ChooserAnswer::Chosen;
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return reached;
}

}  // namespace

FolderChoice ChooseFolder(const std::string& title) {
  FolderChoice choice;
  bool reached = false;  // the portal runs its own main context, on the worker that waits for it
  backend::RunBlocking([&] { reached = PortalChooseFolder(title, choice); });
  if (reached) return choice;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return choice;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::string titleArgument = "--title=" + title;
  std::vector<std::string> argv = {"zenity", "--file-selection", "--directory", titleArgument};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    if (spawned == ENOENT) choice.answer = ChooserAnswer::Missing;
    return choice;
  }
  std::string output;
  bool tooLong = false;
  int status = 0;
  backend::RunBlocking([&] {
    for (;;) {
      char buffer[4096];
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (output.size() + size_t(n) > kMostOutput) tooLong = true;
      else output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return choice;
  choice.folder = FolderIn(output);
  if (!choice.folder.empty()) choice.answer = ChooserAnswer::Chosen;
  return choice;
}

}  // namespace host
