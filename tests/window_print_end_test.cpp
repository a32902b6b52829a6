// The end of a print in the real window: a close while the port's program
// hangs ends the print program within seconds and frees the database, and
// a finished print is named in a desktop notification (received here by a
// stand-in notification server on a session bus of the test's own), whose
// action opens the printed file.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/database_lock.h"
#include "platform/dos/drives.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The processes running `sleep 600` now.
std::set<std::string> Sleepers() {
  std::set<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line == std::string("sleep\0" "600\0", 10)) found.insert(entry.path().filename().string());
  }
  return found;
}

class WindowPrintEnd : public WindowTest {
 protected:
  // "P" on the graphs, then "Yes" to the stored printer choice.
  void Print() {
    std::string shown = Window().Settle();
    Window().Type("p");
    shown = Window().SettleAfter(shown, 10);
    Window().Type("Y");
  }
};

// Closed while the port's program takes nothing and never ends, with the
// job still being written (a page larger than a pipe holds) or written and
// waited for (a small one): within a few seconds the program has gone, with
// the port's program, and the database folder is free for the next start.
TEST_F(WindowPrintEnd, AClosedPrintEndsAHungPortAndFreesTheDatabase) {
  struct Case {
    const char* what;
    const char* settings;
  } cases[] = {{"being written", "PCL300    \x01"}, {"waited for", "PCL75     \x01"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string c = root_ / k.what, user = c + "/USER";
    InstallForAnn(c, TwelveDays(), k.settings);
    const std::string before = ReadFile(user + "/SCALEPAD.DTA");
    const std::set<std::string> sleepersBefore = Sleepers();
    StartScalepad(c, {"G"}, {{"SCALEPAD_LPT1", "|sleep 600"}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
    ASSERT_TRUE(FindWindow());
    Print();
    Pause(1500);
    // The lock is looked for where the programs keep it, for their folder.
    setenv("XDG_RUNTIME_DIR", (root_ / "window/run").c_str(), 1);
    setenv("SCALEPAD_DRIVE_C", c.c_str(), 1);
    drives::Reload();
    EXPECT_EQ(database_lock::Claim("C:\\USER"), database_lock::Answer::TakenByAnother)
        << "the print is not running";
    EXPECT_EQ(Sleepers().size(), sleepersBefore.size() + 1) << "the port's program is not running";
    ASSERT_TRUE(FindWindow(5));
    ASSERT_TRUE(AskToClose(Server().Display(), Window().Id()));
    const double asked = Now();
    EXPECT_EQ(WaitForEnd(20), 0) << ProgramLog();
    const double took = Now() - asked;
    std::printf("%s: %.1f s from the close to the end\n", k.what, took);
    EXPECT_LT(took, 10) << "seconds from the close to the end";
    EXPECT_EQ(Sleepers(), sleepersBefore) << "the port's program was left running";
    EXPECT_EQ(database_lock::Claim("C:\\USER"), database_lock::Answer::Held) << "the database is still locked";
    EXPECT_EQ(ReadFile(user + "/SCALEPAD.DTA"), before);
    EXPECT_EQ(ProgramLog().find("SCALEPAD: printed"), std::string::npos) << ProgramLog();
    EXPECT_FALSE(Window().Find(1)) << "a window came back after the close";
  }
}

// A session bus of the test's own, and on it a stand-in for the desktop's
// notification server that notes each notification and can answer with an
// action, as a user's click does.
class NotificationServer {
 public:
  explicit NotificationServer(const std::string& folder) : log_(folder + "/bus.log") {
    if (!OnPath("dbus-daemon")) return;
    MakeDirectories(folder);
    daemon_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address"}, {}, log_);
    for (int i = 0; i < 100 && address_.empty(); ++i) {
      Pause(50);
      std::string text = FileExists(log_) ? ReadFile(log_) : "";
      if (text.find('\n') != std::string::npos) address_ = text.substr(0, text.find('\n'));
    }
    if (address_.empty()) {
      why_ = "dbus-daemon gave no address";
      return;
    }
    GError* error = nullptr;
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
      Note(error);
      return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
    if (node == nullptr) {
      Note(error);
      return;
    }
    static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, kObject, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kService, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
      Note(error);
      return;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    ready_ = answer == 1;  // the primary owner
    g_variant_unref(reply);
  }
  // Why the server is not ready ("" when it is).
  std::string Why() const { return why_; }
  ~NotificationServer() {
    if (connection_ != nullptr) g_object_unref(connection_);
    if (context_ != nullptr) {
      g_main_context_pop_thread_default(context_);
      g_main_context_unref(context_);
    }
    if (daemon_ > 0) Stop(daemon_);
  }
  bool Ready() const { return ready_; }
  const std::string& Address() const { return address_; }
  // Serves the bus until a notification has come (at most `seconds`).
  bool WaitForNotification(double seconds) {
    for (double end = Now() + seconds; summaries_.empty() && Now() < end;) Serve(20);
    return !summaries_.empty();
  }
  void Serve(int milliseconds) {
    for (double end = Now() + milliseconds / 1000.0; Now() < end;) {
      while (g_main_context_iteration(context_, FALSE)) {
      }
      Pause(5);
    }
  }
  // The user picks the action `key` of the last notification.
  void Invoke(const std::string& key) {
    g_dbus_connection_emit_signal(connection_, nullptr, kObject, kService, "ActionInvoked",
                                  g_variant_new("(us)", kId, key.c_str()), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  std::vector<std::string> summaries_;
  std::vector<std::string> actions_;  // of the last one, keys and labels

 private:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kObject = "/org/freedesktop/Notifications";
  static constexpr guint32 kId = 7;
  static constexpr const char* kInterface =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
      "<arg type='u' direction='out'/></method>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "</interface></node>";

  void Note(GError* error) {
    why_ = error != nullptr ? error->message : "failed";
    if (error != nullptr) g_error_free(error);
  }

  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    if (std::string(method) == "GetCapabilities") {
      const gchar* capabilities[] = {"actions", "body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
      return;
    }
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    self->summaries_.push_back(summary);
    self->actions_.clear();
    const gchar* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) self->actions_.push_back(action);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", kId));
  }

  std::string log_, address_;
  pid_t daemon_ = -1;
  GMainContext* context_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  bool ready_ = false;
  std::string why_;
};

// A print into a folder is named in a notification, which the program does
// not wait for; its action opens the printed file.
TEST_F(WindowPrintEnd, AFinishedPrintIsNamedInADesktopNotification) {
  if (!OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  NotificationServer bus(root_ / "bus");
  ASSERT_TRUE(bus.Ready()) << "no stand-in notification server on a bus of our own: " << bus.Why();
  // xdg-open as a stand-in that notes what it was asked to open.
  const std::string bin = root_ / "bin", opened = root_ / "opened.txt";
  WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" > '" + opened + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string c = root_ / "C", prints = root_ / "prints";
  InstallForAnn(c, TwelveDays(), "PDFA4     \x01");
  StartScalepad(c, {"G"}, {{"SCALEPAD_LPT1", prints + "/"},
            {"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
            {"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
  ASSERT_TRUE(FindWindow());
  Print();
  ASSERT_TRUE(bus.WaitForNotification(20)) << "no notification came\n" << ProgramLog();
  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(prints)) jobs.push_back(entry.path().string());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(bus.summaries_, std::vector<std::string>{"Graph printed to " + jobs[0]});
  EXPECT_NE(ProgramLog().find("SCALEPAD: printed to " + jobs[0] + "\n"), std::string::npos) << ProgramLog();
  ASSERT_GE(bus.actions_.size(), 2u);
  EXPECT_EQ(bus.actions_[0], "default");
  // SCALEPAD's menu is back while the notification is still up.
  ASSERT_TRUE(FindWindow(10));
  bus.Invoke("default");
  for (int i = 0; i < 100 && !FileExists(opened); ++i) bus.Serve(50);
  ASSERT_TRUE(FileExists(opened)) << "the action opened nothing";
  EXPECT_EQ(ReadFile(opened), jobs[0] + "\n");
}

}  // namespace
