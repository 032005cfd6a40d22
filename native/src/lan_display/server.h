#pragma once

// The LAN server's sockets: the bound listener, the accept loop and one task per connection.
// Boost stays inside server.cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lan_display/http.h"

namespace tarvo {
class Runtime;
}

namespace tarvo::lan {

/// A listening TCP socket, not yet accepting.
class Listener {
  public:
    struct Impl;
    explicit Listener(std::unique_ptr<Impl> impl);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    /// The port actually bound; nothing when the socket cannot tell.
    [[nodiscard]] std::optional<std::uint16_t> port() const;

    std::unique_ptr<Impl> impl;
};

/// Binds `address`:`port` with address reuse; nothing when that fails.
[[nodiscard]] std::unique_ptr<Listener> bind_listener(Runtime& runtime, const std::string& address,
                                                      std::uint16_t port);

/// The running accept loop of one server.
class AcceptLoop {
  public:
    virtual ~AcceptLoop() = default;
    /// Stops accepting and closes the listener soon; returns at once. Accepted connections live on.
    virtual void abort() = 0;
    /// Blocks until the listener is closed.
    virtual void wait() = 0;
};

[[nodiscard]] std::shared_ptr<AcceptLoop> spawn_accept_loop(
    std::unique_ptr<Listener> listener, std::shared_ptr<LanServerContext> context);

}  // namespace tarvo::lan
