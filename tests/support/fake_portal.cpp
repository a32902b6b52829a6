/*
 * Plays the desktop's file chooser on a private D-Bus bus, so a program gets a prepared answer
 * with no dialog. The constructor starts dbus-daemon and a thread running Serve, then blocks until
 * Serve reports whether the portal is up. From then on OnOpenFile runs on that thread for each
 * request, records it in the shared State and sends the answer, while the test reads the record
 * through the accessors.
 */
#include "tests/support/fake_portal.h"

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace testing_support {

// Shared by the test's thread and the portal's. The lock guards title, folder and requests, which
// change while the portal runs; uri and response are set before the thread starts and only read
// afterwards.
struct FakePortal::State {
  std::string uri;
  unsigned response = 0;
  std::string address, why;
  long daemon = 0;
  std::thread thread;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  mutable std::mutex lock;
  std::string title;
  bool folder = false;
  int requests = 0;
};

namespace {

const char* const kInterface =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

void OnOpenFile(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<FakePortal::State*>(data);
  const gchar *parent = nullptr, *title = nullptr;
  GVariant* options = nullptr;
  // "&s" borrows the strings from parameters, while "@" gives options a reference of its own. The
  // token looked up below points into options, so that reference is released only at the end.
  g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
  gboolean folder = FALSE;
  // Kept when the caller sends no handle_token; likewise folder stays FALSE without a "directory"
  // option.
  const gchar* token = "t";
  g_variant_lookup(options, "directory", "b", &folder);
  g_variant_lookup(options, "handle_token", "&s", &token);
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->title = title;
    state->folder = folder;
    ++state->requests;
  }
  // Builds the request path the caller can work out in advance: sender ":1.42" with token "abc"
  // gives ".../request/1_42/abc". A different path would leave the caller listening in the wrong
  // place.
  std::string name = sender + 1;
  for (char& c : name)
    if (c == '.') c = '_';
  const std::string path = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
  // The method call returns just the request's path; the choice follows in the Response signal,
  // sent after this reply and to this sender alone.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  const gchar* uris[] = {state->uri.c_str(), nullptr};
  g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
  g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(ua{sv})", state->response, &results), nullptr);
  g_variant_unref(options);
}

void Serve(FakePortal::State* state, std::promise<std::string> ready) {
  // GDBus delivers an object's calls to the context that is the thread's default at registration,
  // so this must come first for OnOpenFile to run in this thread's loop.
  g_main_context_push_thread_default(state->context);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      state->address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  GDBusNodeInfo* node = bus != nullptr ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
  static const GDBusInterfaceVTable table = {OnOpenFile, nullptr, nullptr, {}};
  guint object = node == nullptr ? 0 : g_dbus_connection_register_object(
      bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &table, state, nullptr, &error);
  // The name is requested after the object is registered, so a caller who finds the name also
  // finds the object. Each step runs only if the one before succeeded, so error keeps the first
  // failure.
  GVariant* owned = object == 0 ? nullptr : g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  // Reached on success and failure alike, because the constructor waits for this value without a
  // time limit. An empty text means success.
  ready.set_value(owned != nullptr ? "" : error != nullptr ? error->message : "no bus");
  if (owned != nullptr) {
    g_variant_unref(owned);
    g_main_loop_run(state->loop);
  }
  if (error != nullptr) g_error_free(error);
  if (node != nullptr) g_dbus_node_info_unref(node);
  if (bus != nullptr) {
    if (object != 0) g_dbus_connection_unregister_object(bus, object);
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(state->context);
}

}  // namespace

FakePortal::FakePortal(std::string uri, unsigned response) : state_(new State) {
  state_->uri = std::move(uri);
  state_->response = response;
  // A private bus: its address and process id on two lines.
  FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
  char line[512];
  if (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
    state_->address = line;
    while (!state_->address.empty() && state_->address.back() == '\n') state_->address.pop_back();
    if (std::fgets(line, sizeof line, out) != nullptr) state_->daemon = std::atol(line);
  }
  // With --fork the launched command exits once the daemon is running, so pclose does not wait for
  // the daemon; its printed process id is what the destructor uses to end it.
  if (out != nullptr) pclose(out);
  if (state_->address.empty() || state_->daemon <= 0) {
    state_->why = "dbus-daemon could not be started";
    state_->address.clear();
    return;
  }
  state_->context = g_main_context_new();
  state_->loop = g_main_loop_new(state_->context, FALSE);
  std::promise<std::string> ready;
  std::future<std::string> started = ready.get_future();
  state_->thread = std::thread(Serve, state_.get(), std::move(ready));
  state_->why = started.get();
  // An empty address marks every kind of failure, so callers need to test only that.
  if (!state_->why.empty()) state_->address.clear();
}

FakePortal::~FakePortal() {
  if (state_->loop != nullptr) g_main_loop_quit(state_->loop);
  // Join before the unrefs below, since Serve still uses the loop and context, and before the
  // kill, so that it can leave a living bus.
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->loop != nullptr) g_main_loop_unref(state_->loop);
  if (state_->context != nullptr) g_main_context_unref(state_->context);
  if (state_->daemon > 0) kill(pid_t(state_->daemon), SIGTERM);
}

const std::string& FakePortal::address() const { return state_->address; }
const std::string& FakePortal::why() const { return state_->why; }
std::string FakePortal::title() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->title;
}
bool FakePortal::askedForFolder() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->folder;
}
int FakePortal::requests() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->requests;
}

}  // namespace testing_support
