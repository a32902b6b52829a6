// The notification helper's message: one notification sent over GDBus
// and, when it has a file to open, its action waited for (at most half an
// hour, or until the notification is closed or the bus goes away). In the
// window module.
#include <gio/gio.h>

#include <cstring>
#include <string>

#include "platform/desktop/desktop_notification_helper.h"

namespace notification {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr guint kLongestWaitSeconds = 1800;

// Lives on the stack of NotifyOnBus, and the callbacks reach it through their `data` pointer.
struct Waiting {
  GMainLoop* loop = nullptr;
  // Stays 0 until the Notify reply is read. GDBus delivers signals through the main context, which
  // runs only inside g_main_loop_run, so OnSignal compares against the real id.
  guint32 id = 0;
  std::string file;
};

void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant* parameters,
              gpointer data) {
  Waiting& waiting = *static_cast<Waiting*>(data);
  // The subscription names no member, so every signal of the service's object arrives here. The
  // type is checked first because g_variant_get needs a matching format.
  if (std::strcmp(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const gchar* action = nullptr;
    // "&s" lends the string held by `parameters`, so `action` is not freed. Its value is not
    // examined: "default" and "open" both open the file.
    g_variant_get(parameters, "(u&s)", &id, &action);
    // The server may announce the notifications of other programs too, and those must not end this
    // wait.
    if (id != waiting.id) return;
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(waiting.file.c_str()), nullptr};
    // The path is a single argument and no shell parses it. The call returns without waiting for
    // xdg-open.
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr);
    g_main_loop_quit(waiting.loop);
  } else if (std::strcmp(signal, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (id == waiting.id) g_main_loop_quit(waiting.loop);
  }
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
  g_main_loop_quit(static_cast<Waiting*>(data)->loop);
}

gboolean OnTimeout(gpointer data) {
  g_main_loop_quit(static_cast<Waiting*>(data)->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

void NotifyOnBus(const std::string& bus, const std::string& text, const std::string& file) {
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr) return;
  // If this were on, GDBus would end the process with SIGTERM when the bus goes away; off, the
  // loss only reaches OnClosed.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  Waiting waiting;
  waiting.file = file;
  waiting.loop = g_main_loop_new(nullptr, FALSE);
  // Subscribed before the notification is sent, so that no answer is missed.
  guint subscription = g_dbus_connection_signal_subscribe(connection, nullptr, kService, nullptr, kObject, nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, &waiting, nullptr);
  g_signal_connect(connection, "closed", G_CALLBACK(OnClosed), &waiting);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (!file.empty()) {
    // The list holds pairs of key and label: "default" is a click on the notification itself,
    // "open" a button. With no file the list stays empty.
    for (const char* word : {"default", "Open", "open", "Open"}) g_variant_builder_add(&actions, "s", word);
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("scalepad"));
  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the server. The text goes in as the summary, with an empty body. g_variant_new consumes both
  // builders, and the reply is awaited for at most 5000 ms.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, kService, kObject, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", "SCALEPAD", 0u, "scalepad", text.c_str(), "", &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_get(reply, "(u)", &waiting.id);
    g_variant_unref(reply);
    if (!file.empty()) {
      g_timeout_add_seconds(kLongestWaitSeconds, OnTimeout, &waiting);
      // Blocks until OnSignal, OnClosed or OnTimeout quits the loop. Without a file there is
      // nothing to wait for, so this is not entered.
      g_main_loop_run(waiting.loop);
    }
  }
  g_dbus_connection_signal_unsubscribe(connection, subscription);
  g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  g_main_loop_unref(waiting.loop);
  g_object_unref(connection);
}


}  // namespace notification
