/*
 * Gives the test process its own D-Bus session bus and keyring daemon, once per process. Start-up
 * runs in a fixed order: folders and environment, bus, connection, keyring, since each step needs
 * the one before. Both daemons inherit the changed environment. The finished session sits in a
 * function-local static until an exit handler takes it down.
 */
#include "support/private_secret_service.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/service.h"

namespace tarvo::testing {
namespace {

// Members are destroyed from the last to the first, so dir must stay above the two services that
// use the folder.
struct Session {
    TempDir dir{"tarvo-keyring"};
    ServiceProcess bus;
    ServiceProcess keyring;
    GDBusConnection* connection = nullptr;
};

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> instance;
    return instance;
}

// Runs the probe until it exits with 0, up to 400 times 25 ms apart: about 10 seconds before it
// gives up.
bool wait_for(const std::string& probe) {
    for (int i = 0; i < 400; ++i) {
        if (std::system(probe.c_str()) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

void end_session() {
    std::unique_ptr<Session>& current = session();
    // libsecret keeps a default service object that talks over the bus, so it is dropped before
    // the connection closes.
    secret_service_disconnect();
    g_dbus_connection_close_sync(current->connection, nullptr, nullptr);
    g_object_unref(current->connection);
    current.reset();  // keyring, then bus, then the folder
}

}  // namespace

bool private_secret_service_started() {
    return session() != nullptr;
}

void use_private_secret_service() {
    if (session()) {
        return;
    }
    auto started = std::make_unique<Session>();
    const std::filesystem::path root = started->dir.path();
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::filesystem::path folder = root / variable;
        std::filesystem::create_directories(folder);
        // The runtime folder must be open to its owner alone; the other four get the same mode.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv(variable, folder.c_str(), 1);
    }
    const std::string address = "unix:path=" + (root / "bus").string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    started->bus = ServiceProcess({"dbus-daemon", "--session", "--nofork", "--address=" + address},
                                  "", root / "dbus.log");
    if (!wait_for("test -S '" + (root / "bus").string() + "'")) {
        throw std::runtime_error("the private D-Bus session did not start");
    }
    // The bus goes away before this process does: that must not end the process.
    started->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (started->connection == nullptr) {
        throw std::runtime_error("cannot connect to the private D-Bus session");
    }
    // GIO shares one session connection across the process and sets exit-on-close by default, so
    // this also covers other code that uses it.
    g_dbus_connection_set_exit_on_close(started->connection, FALSE);
    started->keyring =
        ServiceProcess({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                       "tarvo-test-keyring", root / "keyring.log");
    // A running daemon is not enough: clients can reach it only once it owns its name on the bus.
    if (!wait_for("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                  "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                  "string:org.freedesktop.secrets 2>/dev/null | grep -q true")) {
        throw std::runtime_error("gnome-keyring did not start");
    }
    // Stored only after both services answer. If an earlier step throws, session() stays null and
    // a later call starts afresh.
    session() = std::move(started);
    // session() was first called above, so its static is older than this handler; exit work runs
    // in reverse, and the handler still finds the session alive.
    std::atexit(end_session);
}

}  // namespace tarvo::testing
