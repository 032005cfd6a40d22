#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::host {

/// Which window listens to which event. Pages register their listeners here; a delivery goes
/// only to windows that listen to that event, and names the listener ids it is for.
class EventHub {
public:
    using ListenerId = std::uint64_t;

    struct Delivery {
        std::string window_label;
        std::vector<ListenerId> listeners;
    };

    ListenerId listen(std::string_view window_label, std::string_view event);
    /// False when the window had no such listener (another window's ids are not its own).
    bool unlisten(std::string_view window_label, ListenerId id);
    /// Forgets every listener of a window that went away.
    void forget_window(std::string_view window_label);

    /// Where `event` goes: every listening window, or only `target` when given.
    [[nodiscard]] std::vector<Delivery> deliveries(std::string_view event,
                                                   const std::string* target = nullptr) const;

private:
    struct Listener {
        std::string window_label;
        std::string event;
    };

    mutable std::mutex mutex_;
    ListenerId next_id_ = 1;
    std::map<ListenerId, Listener> listeners_;
};

}  // namespace tarvo::host
