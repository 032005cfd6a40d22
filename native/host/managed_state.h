#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tarvo::host {

/// Process-wide objects the application registers once (one per type) and commands and hooks
/// look up later from any thread.
class ManagedState {
public:
    /// Registers `value`; false (and nothing changes) when a value of that type is already held.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    /// The registered value of type T, or null.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(std::type_index(typeid(T)));
        return found == values_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tarvo::host
