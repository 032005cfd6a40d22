#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/asset_table.h"
#include "host/csp.h"

namespace tarvo::host {

/// What the application's own scheme answers for one path.
struct AssetAnswer {
    int status = 404;
    std::string content_type;
    std::string body;
    std::optional<std::string> content_security_policy;  // HTML pages only
};

/// Serves the embedded files: bytes, a media type from the extension, and for an HTML page the
/// policy with that page's inline-script hashes and every script file's hash.
class AssetProtocol {
public:
    AssetProtocol(AssetTable table, const ContentSecurityPolicy& policy);

    [[nodiscard]] AssetAnswer answer(std::string_view path) const;

    /// The policy an HTML page is served with; nothing for a path that is not an embedded page.
    [[nodiscard]] std::optional<std::string> page_policy(std::string_view path) const;

    [[nodiscard]] const AssetTable& table() const { return table_; }

private:
    AssetTable table_;
    std::map<std::string, std::string, std::less<>> page_policies_;
};

}  // namespace tarvo::host
