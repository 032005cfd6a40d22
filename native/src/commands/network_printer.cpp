/*
 * Sends raw bytes to a printer over one TCP connection. The host text is trimmed and read as an
 * address literal, and only if that fails is it looked up by name; the address then feeds a socket
 * that is connected, given a send time-out and written to. Failures up to the connection are
 * answered as an invalid address or an unreachable printer, later ones as a failed write, so the
 * code tells how far the job got. The look-up thread may outlive the call, so it works on its own
 * copies of the inputs.
 */
#include "commands/network_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "commands/printer_errors.h"
#include "commands/unicode_space.h"
#include "commands/unique_fd.h"

namespace tarvo::printer {
namespace {

using Clock = std::chrono::steady_clock;

// The look-up and the connection run one after the other, so a call can wait about 4 s before its
// first byte is sent.
constexpr auto kResolveLimit = std::chrono::seconds(2);
constexpr auto kConnectLimit = std::chrono::seconds(2);
constexpr timeval kSendTimeout{5, 0};

/// Runs the look-up on a thread of its own and waits at most kResolveLimit for it. The thread
/// alone owns the promise: a late answer is dropped with it, and a thread that ends without
/// answering breaks it, which ends the wait at once.
std::optional<SocketAddress> resolve_in_time(const std::string& host, std::uint16_t port,
                                             const Resolver& resolve) {
    // The lambda below is not `mutable`, so its captures are const; through the shared pointer it
    // can still set the promise.
    auto answer = std::make_shared<std::promise<std::optional<SocketAddress>>>();
    // The future has to be taken before `answer` is moved into the lambda, which leaves the
    // pointer here null.
    std::future<std::optional<SocketAddress>> reply = answer->get_future();
    try {
        // Captured by value, because after a time-out the caller's references may be gone while
        // the look-up still runs. The inner catch is needed as well: an exception that leaves a
        // thread function terminates the process.
        std::thread([answer = std::move(answer), resolve, host, port] {
            try {
                answer->set_value(resolve(host, port));
            } catch (...) {
                // The promise dies unanswered: the waiting side sees a broken promise.
            }
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // Returning here does not wait for the thread: the future of a promise does not block in its
    // destructor, as one from `std::async` would.
    if (reply.wait_until(Clock::now() + kResolveLimit) != std::future_status::ready) {
        return std::nullopt;
    }
    // A broken promise also counts as ready, and shows itself only as the exception thrown by
    // `get`.
    try {
        return reply.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

/// An address written as an IPv4 or IPv6 literal, as printers are usually configured: it needs
/// no look-up and cannot block, so it spares the resolver thread.
std::optional<SocketAddress> address_literal(const std::string& host, std::uint16_t port) {
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        // Both address families hold the port in network byte order: 9100 is 0x238C and is stored
        // as the bytes 23 8C.
        v4->sin_port = htons(port);
        address.length = sizeof(sockaddr_in);
        return address;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

// Connects in non-blocking mode, so that the deadline here and not the kernel's own time-out ends
// the wait. After a false result the socket may still be non-blocking or half connected and must
// not be used.
bool connect_in_time(const commands::UniqueFd& socket, const SocketAddress& address) {
    const Clock::time_point deadline = Clock::now() + kConnectLimit;
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return false;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                  address.length) != 0) {
        if (errno != EINPROGRESS) {
            return false;
        }
        for (;;) {
            // Worked out again from the fixed deadline on each pass, so that interrupting signals
            // cannot stretch the wait. Rounding up turns a remainder of 0.4 ms into 1 ms instead
            // of ending the wait early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd entry{socket.get(), POLLOUT, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 1)));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                return false;
            }
            if ((entry.revents & POLLOUT) != 0) {
                break;
            }
        }
        // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            return false;
        }
    }
    // `send_all` needs blocking mode back: on a non-blocking socket a full send buffer would give
    // EAGAIN at once and read as a failed write.
    return ::fcntl(socket.get(), F_SETFL, flags) == 0;
}

// `send` may take only part of the data: if it takes 4000 of 10000 bytes, the next call starts at
// offset 4000 with 6000 left. Empty input succeeds without a call. The time-out applies to each
// call, so a slow printer that keeps taking data is not cut off.
bool send_all(const commands::UniqueFd& socket, std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a printer that hangs up answers EPIPE instead of ending the process.
        const ssize_t n =
            ::send(socket.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;  // includes the send time-out (EAGAIN)
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<SocketAddress> system_resolve(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
    // The size is checked before the copy into the fixed-size storage; `owner` frees the list on
    // either return.
    if (found == nullptr || found->ai_addrlen > sizeof(sockaddr_storage)) {
        return std::nullopt;
    }
    SocketAddress address;
    std::memcpy(&address.storage, found->ai_addr, found->ai_addrlen);
    address.length = found->ai_addrlen;
    return address;
}

host::Result<std::nullptr_t> print_to_network(const std::string& host, std::uint16_t port,
                                              std::span<const std::uint8_t> bytes,
                                              const Resolver& resolve) {
    const std::string name(text::trim_unicode_space(host));
    if (name.empty() || port == 0) {
        return printer_error(kAddressInvalid);
    }
    std::optional<SocketAddress> address = address_literal(name, port);
    if (!address) {
        address = resolve_in_time(name, port, resolve);
    }
    // The resolver is supplied by the caller, so its answer is checked: a default-made
    // SocketAddress, with family 0, is refused here.
    if (!address ||
        (address->storage.ss_family != AF_INET && address->storage.ss_family != AF_INET6)) {
        return printer_error(kUnreachable);
    }
    const commands::UniqueFd socket(
        ::socket(address->storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 || !connect_in_time(socket, *address)) {
        return printer_error(kUnreachable);
    }
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout) !=
        0) {
        return printer_error(kWriteFailed);
    }
    if (!send_all(socket, bytes)) {
        return printer_error(kWriteFailed);
    }
    // Success means that the system has taken every byte for sending, not that the printer has
    // printed them.
    return nullptr;
}

}  // namespace tarvo::printer
