/*
 * Records which window listens to which event and works out who receives one. Listeners are kept
 * by id, and deliveries returns copied labels and ids, so a caller can send them without holding
 * the lock. The same mutex guards registration, removal and lookup.
 */
#include "host/event_hub.h"

#include <algorithm>

namespace tarvo::host {

EventHub::ListenerId EventHub::listen(std::string_view window_label, std::string_view event) {
    std::lock_guard lock(mutex_);
    const ListenerId id = next_id_++;
    listeners_.emplace(id, Listener{std::string(window_label), std::string(event)});
    return id;
}

bool EventHub::unlisten(std::string_view window_label, ListenerId id) {
    std::lock_guard lock(mutex_);
    const auto found = listeners_.find(id);
    // A listener can be removed only under its own window's label; another window gets the same
    // false as for an unknown id.
    if (found == listeners_.end() || found->second.window_label != window_label) {
        return false;
    }
    listeners_.erase(found);
    return true;
}

void EventHub::forget_window(std::string_view window_label) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const auto& entry) { return entry.second.window_label == window_label; });
}

std::vector<EventHub::Delivery> EventHub::deliveries(std::string_view event, const std::string* target) const {
    std::lock_guard lock(mutex_);
    std::vector<Delivery> out;
    for (const auto& [id, listener] : listeners_) {
        // A null target means every window.
        if (listener.event != event || (target != nullptr && listener.window_label != *target)) {
            continue;
        }
        // Groups by window: if "main" has listeners 1 and 3 and "side" has 2, the result is two
        // deliveries, not three.
        auto window = std::find_if(out.begin(), out.end(),
                                   [&](const Delivery& d) { return d.window_label == listener.window_label; });
        if (window == out.end()) {
            out.push_back({listener.window_label, {}});
            // push_back may reallocate, so the iterator is set again to the new entry.
            window = std::prev(out.end());
        }
        window->listeners.push_back(id);
    }
    return out;
}

}  // namespace tarvo::host
