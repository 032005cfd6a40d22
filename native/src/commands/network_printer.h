#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/result.h"

namespace tarvo::printer {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

/// Blocking name look-up: the first address of (host, port), or nothing when the name gives none
/// or the look-up fails.
using Resolver =
    std::function<std::optional<SocketAddress>(const std::string& host, std::uint16_t port)>;

/// The system resolver (getaddrinfo), in its own order of addresses.
[[nodiscard]] std::optional<SocketAddress> system_resolve(const std::string& host,
                                                          std::uint16_t port);

/// Sends `bytes` over a raw TCP connection and closes it. Every wait is bounded: 2 s for the
/// look-up (it runs on a detached thread, the system resolver having no time-out), 2 s for the
/// connection, 5 s for each write that blocks.
[[nodiscard]] host::Result<std::nullptr_t> print_to_network(
    const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes,
    const Resolver& resolve = system_resolve);

}  // namespace tarvo::printer
