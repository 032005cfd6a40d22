#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace tarvo::testing {

/// A raw TCP printer on 127.0.0.1. `Records` takes any number of jobs and keeps the bytes of the
/// first; `NeverReads` accepts and then reads nothing, with a small receive buffer, so the
/// sender's writes block.
class LoopbackPrinter {
  public:
    enum class Mode { Records, NeverReads };

    /// Listens on 127.0.0.1, or on ::1 when `family` is AF_INET6.
    explicit LoopbackPrinter(Mode mode = Mode::Records, int family = AF_INET);
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }

    /// The bytes of the first connection, once the sender has closed it.
    [[nodiscard]] std::vector<std::uint8_t> received();

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::promise<std::vector<std::uint8_t>> bytes_;
    std::future<std::vector<std::uint8_t>> received_ = bytes_.get_future();
    std::thread worker_;
    int wake_[2] = {-1, -1};
};

/// A loopback port nobody listens on: connections to it are refused.
[[nodiscard]] std::uint16_t refusing_port();

}  // namespace tarvo::testing
