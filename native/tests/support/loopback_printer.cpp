#include "support/loopback_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tarvo::testing {
namespace {

int bound_socket(std::uint16_t& port, int receive_buffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

/// Waits until `fd` is readable or the wake pipe fires; false on wake-up.
bool wait_readable(int fd, int wake) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

}  // namespace

LoopbackPrinter::LoopbackPrinter(Mode mode) {
    listener_ = bound_socket(port_, mode == Mode::NeverReads ? 4096 : 0);
    if (::listen(listener_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    worker_ = std::thread([this, mode] {
        if (!wait_readable(listener_, wake_[0])) {
            return;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::vector<std::uint8_t> bytes;
        if (mode == Mode::Records) {
            std::uint8_t buffer[65536];
            while (wait_readable(connection, wake_[0])) {
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                bytes.insert(bytes.end(), buffer, buffer + n);
            }
        } else {
            wait_readable(wake_[0], wake_[0]);  // hold the connection open until the end
        }
        ::close(connection);
        bytes_.set_value(std::move(bytes));
    });
}

LoopbackPrinter::~LoopbackPrinter() {
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
    worker_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<std::uint8_t> LoopbackPrinter::received() {
    return received_.get();
}

std::uint16_t refusing_port() {
    std::uint16_t port = 0;
    ::close(bound_socket(port, 0));
    return port;
}

}  // namespace tarvo::testing
