// The desktop portal's folder chooser: org.freedesktop.portal.FileChooser
// on the session bus, through GIO's GDBus.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/folder_chooser_portal.h"

namespace host {
namespace {

// The portal's answer to one request: its Response signal.
struct PortalWait {
  bool answered = false;
  // Anything but 0 counts as no choice, so an unanswered request never looks like a success.
  guint32 response = 2;
  std::string uri;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  // An answer of another shape leaves `answered` false, and the wait goes on.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &wait->response, &results);
  const gchar** uris = nullptr;
  // "^a&s" allocates only the array, while the strings still belong to `results`. The first URI is
  // therefore copied before `results` is released, and g_free frees the array alone.
  if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr)
    wait->uri = uris[0];
  g_free(uris);
  g_variant_unref(results);
  wait->answered = true;
}

}  // namespace

bool PortalChooseFolder(const std::string& title, std::string& folder, bool& chosen) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return false;  // never start a bus of our own
  // GDBus delivers a signal to the context that was the thread's default when it was subscribed.
  // This private one must be pushed before the subscription, so that the loop below, which
  // iterates it alone, sees the answer.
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
    // The portal builds the request path from the caller's unique name without its colon and with
    // dots turned into underscores: ":1.42" gives "1_42", and process 700 then waits on
    // ".../request/1_42/scalepad700".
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
    // Must be the same token as in `request`, or the Response would come from a path nobody
    // listens to.
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    // Returns only the request's handle, within 30 seconds; the user's choice comes later as the
    // Response signal.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.FileChooser", "OpenFile",
        g_variant_new("(ssa{sv})", "", title.c_str(), &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (reply != nullptr) {
      // From here on the result is true even if the user cancels or the bus closes, so
      // ChooseFolder does not open zenity as a second chooser. With no reply it stays false and
      // zenity is tried.
      reached = true;
      g_variant_unref(reply);
      while (!wait.answered && !g_dbus_connection_is_closed(bus)) g_main_context_iteration(context, TRUE);
      if (wait.answered && wait.response == 0) {
        gchar* path = g_filename_from_uri(wait.uri.c_str(), nullptr, nullptr);
        if (path != nullptr) folder = ExistingFolder(path);
        g_free(path);
      }
      // Relies on the caller passing `folder` in empty, as ChooseFolder does with a fresh
      // FolderChoice.
      chosen = !folder.empty();
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);
  }
  // Must run on the thread that pushed the context, before the last reference to it is dropped.
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return reached;
}

}  // namespace host
