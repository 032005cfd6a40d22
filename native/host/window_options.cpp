/*
 * Turns a JSON description of a window into WindowOptions, or into an Error that says what is
 * wrong. The fields are read first, with JSON exceptions converted to errors, and then the label,
 * page and size are checked.
 */
#include "host/window_options.h"

#include <algorithm>

namespace tarvo::host {

using nlohmann::json;

// Taking each character as unsigned char keeps bytes above 127 within the range std::isalnum
// accepts.
bool is_valid_window_label(std::string_view label) {
    return !label.empty() && std::all_of(label.begin(), label.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

namespace {

// The query and fragment are cut off first, so "index.html?t=1:2" passes although a colon in the
// path is refused. That colon rule turns away anything with a scheme, and "?a" fails because its
// path is empty.
bool is_application_page(std::string_view url) {
    const std::string_view path = url.substr(0, url.find_first_of("?#"));
    return !path.empty() && path.find(':') == std::string_view::npos && !path.starts_with("/") &&
           path.find("..") == std::string_view::npos && path.find('\\') == std::string_view::npos;
}

}  // namespace

Result<WindowOptions> window_options_from_json(const json& options) {
    if (!options.is_object()) {
        return Error{"window options must be an object", {}};
    }
    WindowOptions out;
    try {
        // The label is the one required field: `at` throws when it is missing, while `value` falls
        // back to a default.
        out.label = options.at("label").get<std::string>();
        out.url = options.value("url", std::string("index.html"));
        out.title = options.value("title", std::string());
        // `value` would throw on a null, so x and y are tested by hand to let null mean the same
        // as absent.
        if (options.contains("x") && !options.at("x").is_null()) out.x = options.at("x").get<int>();
        if (options.contains("y") && !options.at("y").is_null()) out.y = options.at("y").get<int>();
        // Passing the field's own current value as the default keeps what WindowOptions starts
        // with.
        out.width = options.value("width", out.width);
        out.height = options.value("height", out.height);
        out.decorations = options.value("decorations", out.decorations);
        out.resizable = options.value("resizable", out.resizable);
        out.closable = options.value("closable", out.closable);
        out.minimizable = options.value("minimizable", out.minimizable);
        out.focus = options.value("focus", out.focus);
        out.focusable = options.value("focusable", out.focusable);
        out.skip_taskbar = options.value("skipTaskbar", out.skip_taskbar);
        out.visible = options.value("visible", out.visible);
        out.always_on_top = options.value("alwaysOnTop", out.always_on_top);
    } catch (const json::exception& e) {
        return Error{std::string("invalid window options: ") + e.what(), {}};
    }
    if (!is_valid_window_label(out.label)) {
        return Error{"invalid window label \"" + out.label + "\"", {}};
    }
    if (!is_application_page(out.url)) {
        return Error{"not a page of the application: " + out.url, {}};
    }
    if (out.width <= 0 || out.height <= 0) {
        return Error{"window size must be positive", {}};
    }
    return out;
}

}  // namespace tarvo::host
