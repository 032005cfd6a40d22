#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "host/result.h"

namespace tarvo::host {

/// How a page asks for a new web-view window. Positions and sizes are logical pixels.
struct WindowOptions {
    std::string label;
    std::string url;  // a page of the application, e.g. "customer-display.html?screen=2"
    std::string title;
    std::optional<int> x;
    std::optional<int> y;
    int width = 800;
    int height = 600;
    bool decorations = true;
    bool resizable = true;
    bool closable = true;
    bool minimizable = true;
    bool focus = true;
    bool focusable = true;
    bool skip_taskbar = false;
    bool visible = true;
    bool always_on_top = false;
};

/// Window labels: letters, digits and `-`, `/`, `:`, `_`; never empty.
[[nodiscard]] bool is_valid_window_label(std::string_view label);

/// Reads the options object of `create_webview_window`. Only pages of the application are
/// accepted: a page is a relative path, never an address of another origin.
[[nodiscard]] Result<WindowOptions> window_options_from_json(const nlohmann::json& options);

}  // namespace tarvo::host
