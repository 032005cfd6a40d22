/*
 * Maps a path to a media type by comparing the extension of its last segment with a fixed table. A
 * path without an extension, or with an unlisted one, gets the generic binary type.
 */
#include "host/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvo::host {

namespace {

// Keys are lower case and include the dot, because the lookup folds only the path's letters.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".pfb", "application/x-font-type1"},
    {".bcmap", "application/octet-stream"},
    {".csv", "text/csv; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".map", "application/json"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path) noexcept {
    const std::size_t slash = path.rfind('/');
    // Dots in directory names must not count: "v1.2/readme" has no extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        // The last dot decides, so "app.min.js" gives ".js".
        const std::string_view extension = name.substr(dot);
        for (const auto& [known, type] : kTypes) {
            if (extension.size() == known.size() &&
                std::equal(extension.begin(), extension.end(), known.begin(), [](char a, char b) {
                    // Folds ASCII letters without the locale: 'P' (80) becomes 'p' (112), so
                    // ".PNG" matches ".png".
                    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
                })) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

}  // namespace tarvo::host
