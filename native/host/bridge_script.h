#pragma once

#include <string>
#include <string_view>

namespace tarvo::host {

/// The name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "tarvo";

/// The script injected at document start into every page of a window: the bridge object
/// `window.__TARVO_HOST__` with invoke, listen/unlisten, emit/emitTo, the window's label, the
/// in-host flag and the platform name.
[[nodiscard]] std::string bridge_script(std::string_view window_label, std::string_view platform);

/// The script that hands one event to a page's listeners.
[[nodiscard]] std::string delivery_script(std::string_view event_json);

}  // namespace tarvo::host
