/*
 * Plays a TCP printer on a loopback port, with one worker thread taking connections in turn. The
 * constructor binds and listens before it starts the thread, so senders can connect as soon as it
 * returns. The worker waits on its socket and on the wake pipe together; the destructor writes to
 * that pipe, then joins. The first connection's bytes reach the test through a promise and its
 * future.
 */
#include "support/loopback_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace tarvo::testing {
namespace {

int bound_socket(int family, std::uint16_t& port, int receive_buffer) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before listen, because accepted connections take their receive buffer size from the
    // listener; 0 keeps the system default.
    if (receive_buffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        length = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *v4;
    }
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    // The port in the zeroed address is 0, so the kernel picks a free one and getsockname reads it
    // back.
    if (::bind(fd, address, length) != 0 || ::getsockname(fd, address, &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    // Both families keep the port at the same offset.
    port = ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return fd;
}

/// Waits until `fd` is readable or the wake pipe fires; false on wake-up.
bool wait_readable(int fd, int wake) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    // The wake pipe wins when both are ready, so a sender that keeps writing can't delay shutdown.
    return (fds[1].revents & POLLIN) == 0;
}

}  // namespace

LoopbackPrinter::LoopbackPrinter(Mode mode, int family) {
    listener_ = bound_socket(family, port_, mode == Mode::NeverReads ? 4096 : 0);
    if (::listen(listener_, SOMAXCONN) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    worker_ = std::thread([this, mode] {
        bool first = true;
        while (wait_readable(listener_, wake_[0])) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            std::vector<std::uint8_t> bytes;
            if (mode == Mode::Records) {
                std::uint8_t buffer[65536];
                while (wait_readable(connection, wake_[0])) {
                    const ssize_t n = ::read(connection, buffer, sizeof buffer);
                    if (n <= 0) {
                        break;
                    }
                    // Later jobs are still read to their end, so their senders don't block, but
                    // the bytes are dropped.
                    if (first) {
                        bytes.insert(bytes.end(), buffer, buffer + n);
                    }
                }
            } else {
                wait_readable(wake_[0], wake_[0]);  // hold the connection open until the end
            }
            ::close(connection);
            // True just once: a second set_value on the same promise would throw.
            if (std::exchange(first, false)) {
                bytes_.set_value(std::move(bytes));
            }
        }
    });
}

LoopbackPrinter::~LoopbackPrinter() {
    // The worker leaves this byte in the pipe, so one write ends the inner wait and then the
    // accept loop.
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
    worker_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<std::uint8_t> LoopbackPrinter::received() {
    // Blocks until the first connection ends. The future gives up its value, so call this once per
    // printer.
    return received_.get();
}

std::uint16_t refusing_port() {
    std::uint16_t port = 0;
    ::close(bound_socket(AF_INET, port, 0));
    return port;
}

}  // namespace tarvo::testing
