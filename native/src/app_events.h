#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace tarvo {

/// Native events to the interface. Implemented over the host's app handle; callable from any
/// thread (the host posts the delivery to the main thread).
class AppEvents {
public:
    virtual ~AppEvents() = default;

    /// Emits `event` with `payload` to the window `main` only.
    virtual void emit_to_main(std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace tarvo
