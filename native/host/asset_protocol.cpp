/*
 * Turns a path into a complete answer with status, media type, body and, for a page, its policy.
 * The constructor computes the policy text of every HTML page once from the table's hashes;
 * answer() then only looks up, decompresses and attaches. Nothing changes after construction.
 */
#include "host/asset_protocol.h"

#include <algorithm>
#include <vector>

#include "host/content_type.h"

namespace tarvo::host {

namespace {

bool is_html(std::string_view path) {
    return path.ends_with(".html");
}

}  // namespace

AssetProtocol::AssetProtocol(AssetTable table, const ContentSecurityPolicy& policy)
    : table_(table) {
    std::vector<std::string_view> paths = table_.paths();
    // Slot order depends on the hash table's layout. Sorting gives the script hashes, and so the
    // policy text, an order that depends only on the paths.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string_view> script_hashes;
    for (const std::string_view path : paths) {
        // The paths come from this same table, so find can't return null here.
        const std::string_view hash = table_.find(path)->script_hash;
        if (!hash.empty()) {
            script_hashes.push_back(hash);
        }
    }
    for (const std::string_view path : paths) {
        if (!is_html(path)) {
            continue;
        }
        const std::span<const std::string_view> inline_hashes = table_.inline_script_hashes(path);
        std::vector<std::string_view> sources(inline_hashes.begin(), inline_hashes.end());
        // A page's own inline hashes come first, then those of all script files, whether or not
        // the page loads them.
        sources.insert(sources.end(), script_hashes.begin(), script_hashes.end());
        page_policies_.emplace(std::string(path), policy.with_sources("script-src", sources).text());
    }
}

AssetAnswer AssetProtocol::answer(std::string_view path) const {
    const AssetRecord* record = table_.find(path);
    if (record == nullptr) {
        return {.status = 404, .content_type = "text/plain; charset=utf-8", .body = "not found", .content_security_policy = std::nullopt};
    }
    std::optional<std::string> bytes = table_.read(*record);
    // The path is known but its bytes didn't decompress, so this is a server error and not a 404.
    if (!bytes) {
        return {.status = 500, .content_type = "text/plain; charset=utf-8", .body = "damaged asset", .content_security_policy = std::nullopt};
    }
    return {.status = 200,
            .content_type = std::string(content_type_for(path)),
            .body = std::move(*bytes),
            .content_security_policy = page_policy(path)};
}

std::optional<std::string> AssetProtocol::page_policy(std::string_view path) const {
    // The map's transparent comparator allows a search by string_view without building a string.
    const auto it = page_policies_.find(path);
    if (it == page_policies_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace tarvo::host
