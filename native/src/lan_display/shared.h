#pragma once

// The state shared by the LAN display commands and every server task. Plain standard types only:
// the server's Asio side wakes streams through the queue's waker.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvo::lan {

using MonotonicClock = std::chrono::steady_clock;

/// One server-sent-events message, built once and shared by every display's queue.
using Frame = std::shared_ptr<const std::string>;

/// A display's bounded frame queue. Writers never wait: a full or closed queue is reported.
class FrameQueue {
  public:
    enum class Offer { queued, full, closed };

    explicit FrameQueue(std::size_t capacity) : capacity_(capacity) {}

    Offer offer(Frame frame);
    /// The oldest queued frame, or nothing when the queue is empty.
    [[nodiscard]] std::optional<Frame> pop();
    /// Ends the queue from either side: the client was removed, or its stream went away.
    void close();
    [[nodiscard]] bool closed() const;
    /// Called (outside the queue's lock) when a frame lands in an empty queue or the queue is
    /// closed: the reader pops until the queue is empty before it waits for the next call.
    void set_waker(std::function<void()> waker);

  private:
    void wake();

    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<Frame> frames_;
    bool closed_ = false;
    // Shared so that a wake takes a reference, not a copy of the function and its captures.
    std::shared_ptr<const std::function<void()>> waker_;
};

struct DisplayClient {
    std::string id;
    std::shared_ptr<FrameQueue> sender;
    std::uint64_t serial = 0;
    std::int64_t since_ms = 0;
};

struct ClientInfo {
    std::string id;
    std::int64_t since_ms = 0;
};

struct PairingCode {
    std::string code;
    MonotonicClock::time_point expires;
    std::int64_t expires_at_ms = 0;
    std::uint32_t failures = 0;
};

struct LanSharedState {
    std::vector<DisplayClient> clients;
    std::optional<std::string> display_key;
    std::optional<PairingCode> pairing;
    std::optional<MonotonicClock::time_point> lockout;
    std::uint64_t serial = 0;
};

struct ClientsEvent {
    std::vector<ClientInfo> clients;
};
struct ToTillEvent {
    std::string client;
    std::string body;
};
using LanEvent = std::variant<ClientsEvent, ToTillEvent>;

/// Hands an event to the till window; answers whether it was handed over.
using LanEventSink = std::function<bool(const LanEvent&)>;

/// Fills the span from the secure random source; false when the source failed.
using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

struct LanClock {
    std::function<MonotonicClock::time_point()> monotonic;
    /// Wall-clock milliseconds since 1970, 0 before 1970.
    std::function<std::int64_t()> wall_ms;
};

struct LanLimits {
    std::size_t max_connections = 16;
    std::size_t max_clients = 8;
    std::size_t client_queue = 16;
    std::chrono::milliseconds io_timeout{5000};
    std::chrono::milliseconds connection_deadline{10000};
    std::chrono::milliseconds ping_interval{15000};
};

[[nodiscard]] LanClock system_clock();
[[nodiscard]] bool system_random(std::span<std::uint8_t> out);

struct LanShared {
    LanShared(LanEventSink event_sink, LanLimits fixed_limits, LanClock lan_clock,
              RandomSource random_source)
        : sink(std::move(event_sink)),
          limits(fixed_limits),
          clock(std::move(lan_clock)),
          random(std::move(random_source)) {}

    std::mutex mutex;  // over `state`; never held across a wait or an event
    LanSharedState state;
    const LanEventSink sink;
    const LanLimits limits;
    const LanClock clock;
    const RandomSource random;
};

[[nodiscard]] std::vector<ClientInfo> client_infos(const LanSharedState& state);

/// Removes every client (their streams end); true when there was any. Caller holds the lock.
bool remove_all_clients(LanSharedState& state);

/// Offers `frame` to every client's queue without waiting; a full or closed queue removes its
/// client. True when the list changed. Caller holds the lock.
bool broadcast_frame(LanSharedState& state, const Frame& frame);

/// Sends `Clients` with `clients`. Never call with the state lock held.
void send_clients(const LanShared& shared, std::vector<ClientInfo> clients);

/// Stores a new key and drops every display; the same key changes nothing.
void set_display_key(LanShared& shared, std::string_view key);

/// Drops the key, the pairing code and every display; the lockout and the serial stay.
void clear_lan_session(LanShared& shared);

/// Equal lengths, then every byte, without stopping at the first difference.
[[nodiscard]] bool constant_time_equal(std::string_view a, std::string_view b) noexcept;

}  // namespace tarvo::lan
