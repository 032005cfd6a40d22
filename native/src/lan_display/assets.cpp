/*
 * Decides which embedded files a display can fetch and builds the answers that carry them.
 * build_asset_source comes first: it turns the catalogue's paths and the JSON manifest into a set
 * of servable paths, or leaves that set absent. serve_display_asset then checks a request against
 * the set before it calls the reader, and labels the bytes with their media type, page policy and
 * caching. Manifest entries and requested paths go through the same path rules.
 */
#include "lan_display/assets.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/asset_protocol.h"

namespace tarvo::lan {

namespace {

constexpr std::string_view kManifest = "/display-assets.json";

// Brings catalogue paths to the form that requests use: "app.js" and "/app.js" both become
// "/app.js", and an empty path becomes "/".
std::string with_leading_slash(std::string_view path) {
    std::string absolute;
    if (!path.starts_with('/')) {
        absolute += '/';
    }
    absolute += path;
    return absolute;
}

/// The manifest's entries, or nothing when it is missing, unreadable or not an array of strings.
std::optional<std::vector<std::string>> read_manifest(
    const AssetCatalog& catalog, const std::set<std::string, std::less<>>& embedded) {
    if (!embedded.contains(kManifest)) {
        return std::nullopt;
    }
    const std::optional<EmbeddedFile> file = catalog.read(kManifest);
    if (!file) {
        return std::nullopt;
    }
    // With exceptions switched off, malformed JSON yields a discarded value, which is not an array
    // and so ends in the same empty result.
    const nlohmann::json parsed = nlohmann::json::parse(file->bytes, nullptr, false);
    if (!parsed.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> entries;
    for (const nlohmann::json& entry : parsed) {
        if (!entry.is_string()) {
            // One entry of another type voids the whole list, so a partly read manifest is never
            // used.
            return std::nullopt;
        }
        entries.push_back(entry.get<std::string>());
    }
    return entries;
}

}  // namespace

// The reader keeps a reference to `assets`, so the service must outlive the catalogue and every
// copy of the reader, including the one in DisplayAssetSource.
AssetCatalog catalog_of(const host::AssetProtocol& assets) {
    AssetCatalog catalog;
    for (const std::string_view path : assets.table().paths()) {
        catalog.paths.emplace_back(path);
    }
    catalog.read = [&assets](std::string_view path) -> std::optional<EmbeddedFile> {
        host::AssetAnswer answer = assets.answer(path);
        if (answer.status != 200) {
            return std::nullopt;
        }
        return EmbeddedFile{.bytes = std::move(answer.body),
                            .media_type = std::move(answer.content_type),
                            .content_security_policy = std::move(answer.content_security_policy)};
    };
    return catalog;
}

void write_to_stderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool is_valid_asset_path(std::string_view path) noexcept {
    if (path.empty() || path.size() > 256 || path.front() != '/') {
        return false;
    }
    if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos) {
        return false;
    }
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Refusing "%" keeps out escaped forms of the forbidden characters, so paths can be
        // compared without decoding them.
        if (byte < 0x21 || byte > 0x7E || c == '%' || c == '\\' || c == '?' || c == '#') {
            return false;
        }
    }
    return true;
}

bool is_servable_manifest_entry(std::string_view path) noexcept {
    return is_valid_asset_path(path) && !path.ends_with(".map") && path != "/" &&
           path != "/index.html" && path != kManifest;
}

// Under /assets/ a copy may be kept for a year (365 × 86400 = 31536000 seconds) without asking
// again, so content there must not change under the same name. The display page is not stored at
// all, and other files are revalidated before reuse.
std::string_view cache_policy_for(std::string_view path) noexcept {
    if (path.starts_with("/assets/")) {
        return "public, max-age=31536000, immutable";
    }
    if (path == kDisplayPage) {
        return "no-store";
    }
    return "no-cache";
}

DisplayAssetSource build_asset_source(const AssetCatalog& catalog,
                                      const DiagnosticLine& diagnostics) {
    std::set<std::string, std::less<>> embedded;
    for (const std::string& path : catalog.paths) {
        embedded.insert(with_leading_slash(path));
    }
    DisplayAssetSource source{.reader = catalog.read, .manifest = std::nullopt};
    const std::optional<std::vector<std::string>> entries = read_manifest(catalog, embedded);
    if (!entries) {
        diagnostics("lan_display: display-assets.json missing or unreadable; no asset is served");
        return source;
    }
    std::set<std::string, std::less<>> servable;
    for (const std::string& entry : *entries) {
        if (is_servable_manifest_entry(entry)) {
            servable.insert(entry);
        }
    }
    // Counted before the next filter, so a well-formed entry that is not embedded is dropped
    // without a diagnostic.
    const std::size_t refused = entries->size() - servable.size();
    if (refused > 0) {
        diagnostics("lan_display: " + std::to_string(refused) +
                    " display-assets.json entries refused");
    }
    std::erase_if(servable, [&](const std::string& path) { return !embedded.contains(path); });
    source.manifest = std::move(servable);
    return source;
}

Response serve_display_asset(const DisplayAssetSource& source, std::string_view path) {
    if (!is_servable_manifest_entry(path)) {
        return status_only(404);
    }
    // The path rule comes before this test, so an unservable path gets 404 even without a
    // manifest; 503 is left for paths that a manifest could have allowed.
    if (!source.manifest) {
        return status_only(503);
    }
    if (!source.manifest->contains(path)) {
        return status_only(404);
    }
    std::optional<EmbeddedFile> file = source.reader(path);
    if (!file) {
        return status_only(404);
    }
    Response response{.status = 200, .headers = {}, .body = std::move(file->bytes)};
    response.set("content-type", std::move(file->media_type));
    if (file->content_security_policy) {
        response.set("content-security-policy", std::move(*file->content_security_policy));
    }
    response.set("cache-control", std::string(cache_policy_for(path)));
    return response;
}

}  // namespace tarvo::lan
