/*
 * Keeps the geometry and flags of the window `main` in a JSON file holding one object with a
 * record per label. Loading and saving share one tolerant reader, so a missing, malformed or
 * non-object file means no saved state to the first and an empty object to the second. A save
 * rereads the whole file, replaces one record and renames a finished copy over the old file.
 */
#include "host/window_state.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "host/files.h"

namespace tarvo::host {

namespace {

using nlohmann::json;

std::optional<json> read_file(const std::filesystem::path& file) {
    const std::optional<std::string> text = read_text_file(file);
    if (!text) {
        return std::nullopt;
    }
    json parsed = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    // An array or a bare number parses well but is refused too, because both callers look records
    // up by label.
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

std::optional<WindowState> WindowStateStore::load(std::string_view label) const {
    if (!keeps(label)) {
        return std::nullopt;
    }
    const std::optional<json> all = read_file(file_);
    if (!all || !all->contains(label)) {
        return std::nullopt;
    }
    // `at` throws on a missing key and `get` on text where a number belongs, so one bad field
    // drops the whole record instead of mixing saved values with defaults.
    try {
        const json& r = all->at(std::string(label));
        WindowState state{.x = r.at("x").get<int>(),
                          .y = r.at("y").get<int>(),
                          .width = r.at("width").get<int>(),
                          .height = r.at("height").get<int>(),
                          .maximized = r.at("maximized").get<bool>(),
                          .visible = r.at("visible").get<bool>(),
                          .decorated = r.at("decorated").get<bool>(),
                          .fullscreen = r.at("fullscreen").get<bool>()};
        // Only the size is checked: a negative `x` or `y` is valid on a monitor left of or above
        // the primary one.
        if (state.width <= 0 || state.height <= 0) {
            return std::nullopt;
        }
        return state;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

bool WindowStateStore::save(std::string_view label, const WindowState& state) const {
    if (!keeps(label)) {
        return false;
    }
    json all = read_file(file_).value_or(json::object());
    all[std::string(label)] = {{"x", state.x},
                               {"y", state.y},
                               {"width", state.width},
                               {"height", state.height},
                               {"maximized", state.maximized},
                               {"visible", state.visible},
                               {"decorated", state.decorated},
                               {"fullscreen", state.fullscreen}};
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    if (!write_text_file(temporary, all.dump(2))) {
        return false;
    }
    // `rename` sets `error` afresh, so the answer below speaks of this step alone and not of the
    // folder creation above.
    std::filesystem::rename(temporary, file_, error);
    return !error;
}

}  // namespace tarvo::host
