#pragma once

// Which embedded files the LAN server may hand to a display: only those the build listed in
// /display-assets.json, labelled and cached by path.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lan_display/response.h"

namespace tarvo::host {
class AssetProtocol;
}

namespace tarvo::lan {

struct EmbeddedFile {
    std::string bytes;
    std::string media_type;
    std::optional<std::string> content_security_policy;  // HTML pages only
};

using AssetReader = std::function<std::optional<EmbeddedFile>(std::string_view path)>;

/// The embedded asset table as the LAN server sees it: its paths and a reader.
struct AssetCatalog {
    std::vector<std::string> paths;
    AssetReader read;
};

/// The catalogue over the application's own asset service (bytes, media type, page policy).
[[nodiscard]] AssetCatalog catalog_of(const host::AssetProtocol& assets);

/// One line of diagnostics; standard error in the application.
using DiagnosticLine = std::function<void(const std::string& line)>;
void write_to_stderr(const std::string& line);

struct DisplayAssetSource {
    AssetReader reader;
    std::optional<std::set<std::string, std::less<>>> manifest;  // none: nothing may be served
};

inline constexpr std::string_view kDisplayPage = "/customer-display.html";

/// 1..256 bytes of 0x21..0x7E starting with "/", without "..", "//", "%", "\", "?" or "#".
[[nodiscard]] bool is_valid_asset_path(std::string_view path) noexcept;

/// A valid asset path that is not a source map, "/", "/index.html" or "/display-assets.json".
[[nodiscard]] bool is_servable_manifest_entry(std::string_view path) noexcept;

[[nodiscard]] std::string_view cache_policy_for(std::string_view path) noexcept;

/// Reads the manifest afresh (once per server start).
[[nodiscard]] DisplayAssetSource build_asset_source(
    const AssetCatalog& catalog, const DiagnosticLine& diagnostics = write_to_stderr);

[[nodiscard]] Response serve_display_asset(const DisplayAssetSource& source, std::string_view path);

}  // namespace tarvo::lan
