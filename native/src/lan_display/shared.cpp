/*
 * Moves frames from broadcasts to display streams and keeps the shared session state in step with
 * them. A broadcast offers one shared frame to each client's queue; a frame landing in an empty
 * queue fires the waker, and the reader then pops until nothing is left. Session changes alter the
 * state and close queues under the state lock, release it, and only then send the new client list.
 * Queue locks are taken inside the state lock.
 */
#include "lan_display/shared.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

namespace tarvo::lan {

FrameQueue::Offer FrameQueue::offer(Frame frame) {
    bool was_empty = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return Offer::closed;
        }
        // With a capacity of 16, the 17th unread frame is refused and the queued ones stay
        // untouched.
        if (frames_.size() >= capacity_) {
            return Offer::full;
        }
        was_empty = frames_.empty();
        frames_.push_back(std::move(frame));
    }
    // A queue that already held frames has had its wake. The lock is released by now because
    // wake() takes the same non-recursive mutex.
    if (was_empty) {
        wake();
    }
    return Offer::queued;
}

std::optional<Frame> FrameQueue::pop() {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) {
        return std::nullopt;
    }
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void FrameQueue::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        // Clearing makes pop() answer nothing from here on, so a reader needs closed() to tell an
        // ended queue from an idle one.
        closed_ = true;
        frames_.clear();
    }
    wake();
}

bool FrameQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

// Installing a waker does not call it: frames queued earlier give no signal, so the reader must
// check the queue itself afterwards.
void FrameQueue::set_waker(std::function<void()> waker) {
    auto shared_waker = std::make_shared<const std::function<void()>>(std::move(waker));
    std::lock_guard lock(mutex_);
    waker_ = std::move(shared_waker);
}

void FrameQueue::wake() {
    std::shared_ptr<const std::function<void()>> waker;
    {
        std::lock_guard lock(mutex_);
        // This reference keeps the function alive if set_waker() replaces it meanwhile; calling it
        // unlocked lets it use the queue.
        waker = waker_;
    }
    if (waker && *waker) {
        (*waker)();
    }
}

LanClock system_clock() {
    return {
        .monotonic = [] { return MonotonicClock::now(); },
        .wall_ms =
            [] {
                const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
                return std::max<std::int64_t>(ms, 0);
            },
    };
}

bool system_random(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        // getrandom may deliver fewer bytes than asked, so each pass requests only the remainder.
        const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

std::vector<ClientInfo> client_infos(const LanSharedState& state) {
    std::vector<ClientInfo> infos;
    infos.reserve(state.clients.size());
    for (const DisplayClient& client : state.clients) {
        infos.push_back({.id = client.id, .since_ms = client.since_ms});
    }
    return infos;
}

bool remove_all_clients(LanSharedState& state) {
    if (state.clients.empty()) {
        return false;
    }
    for (DisplayClient& client : state.clients) {
        // This runs the client's waker while the caller still holds the state lock, so a waker
        // must not take that lock.
        client.sender->close();
    }
    state.clients.clear();
    return true;
}

bool broadcast_frame(LanSharedState& state, const Frame& frame) {
    const std::size_t before = state.clients.size();
    std::erase_if(state.clients, [&](DisplayClient& client) {
        if (client.sender->offer(frame) == FrameQueue::Offer::queued) {
            return false;
        }
        client.sender->close();
        return true;
    });
    return state.clients.size() != before;
}

void send_clients(const LanShared& shared, std::vector<ClientInfo> clients) {
    shared.sink(ClientsEvent{std::move(clients)});
}

void set_display_key(LanShared& shared, std::string_view key) {
    bool dropped = false;
    {
        std::lock_guard lock(shared.mutex);
        // An unset key equals no text, so the first key is always stored, even an empty one.
        if (shared.state.display_key == key) {
            return;
        }
        shared.state.display_key = std::string(key);
        dropped = remove_all_clients(shared.state);
    }
    if (dropped) {
        send_clients(shared, {});
    }
}

void clear_lan_session(LanShared& shared) {
    bool dropped = false;
    {
        std::lock_guard lock(shared.mutex);
        shared.state.display_key.reset();
        shared.state.pairing.reset();
        dropped = remove_all_clients(shared.state);
    }
    if (dropped) {
        send_clients(shared, {});
    }
}

bool constant_time_equal(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    // Volatile keeps the compiler from ending the loop early. Differing bits accumulate: 'a'
    // against 'c' leaves 0x02, which no later byte can clear.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace tarvo::lan
