#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tarvo::host {

/// The name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "tarvo";

/// The script injected at document start into the top frame of every page of a window: the
/// bridge object `window.__TARVO_HOST__` with invoke, listen/unlisten, emit/emitTo, the window's
/// label, the in-host flag and the platform name. Every message it posts carries `secret`,
/// which the script keeps out of reach of the page's other frames.
[[nodiscard]] std::string bridge_script(std::string_view window_label, std::string_view platform,
                                        std::string_view secret);

/// A fresh secret for one window's bridge (64 hex digits from the system's random source);
/// nothing when that source fails.
[[nodiscard]] std::optional<std::string> new_bridge_secret();

/// One call read from a bridge message.
struct BridgeCall {
    std::string command;
    nlohmann::json args;
};

/// What a bridge message is: a call, a message of the window's own bridge that is not a call
/// (answered with an error), or a message that does not carry the window's secret. The handler
/// is offered to every frame of a page, so the last kind comes from another frame, or another
/// origin, and is dropped unanswered.
struct BridgeMessage {
    enum class Kind { Call, Malformed, Foreign };
    Kind kind = Kind::Foreign;
    BridgeCall call;      // for Kind::Call
    std::string problem;  // for Kind::Malformed
};
[[nodiscard]] BridgeMessage read_bridge_message(std::string_view text, std::string_view window_secret);

/// The script that hands one event to a page's listeners.
[[nodiscard]] std::string delivery_script(std::string_view event_json);

}  // namespace tarvo::host
