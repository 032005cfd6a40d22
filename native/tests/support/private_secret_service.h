#pragma once

namespace tarvo::testing {

/// A Secret Service of the test process's own: a private D-Bus session bus and gnome-keyring,
/// with HOME and the XDG folders under a temporary folder and the login keyring unlocked by a
/// password on its standard input. Started once per process on first use, it points
/// DBUS_SESSION_BUS_ADDRESS at itself and ends (folder removed) when the process exits, or
/// with the process if that dies. Never touches the user's own keyring.
void use_private_secret_service();

/// Whether the private service has been started in this process.
[[nodiscard]] bool private_secret_service_started();

}  // namespace tarvo::testing
