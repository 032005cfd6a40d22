#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/asset_protocol.h"
#include "host/asset_table.h"
#include "host/csp.h"
#include "host/permissions.h"
#include "host/result.h"
#include "host/scope.h"

namespace tarvo::host {

struct AppIdentity {
    std::string product_name;
    std::string identifier;
    std::string version;
    std::string description;
};

struct WindowConfig {
    std::string label;
    std::string url;  // page of the asset table, without its leading "/"
    std::string title;
    int width = 0;
    int height = 0;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // Base64 of a minisign public-key file
};

/// Everything the application hands the host at start: identity, windows, the pages' policy,
/// per-window permissions, service scopes, updater settings and the embedded files.
struct Context {
    AppIdentity identity;
    std::vector<WindowConfig> windows;
    std::string dev_url;
    ContentSecurityPolicy policy;
    PermissionTable permissions;
    Scopes scopes;
    UpdaterSettings updater;
    AssetProtocol assets;

    /// Builds a context from the configuration text the build embedded and its asset table.
    static Result<Context> from_config(std::string_view config_json, const EmbeddedAssets& assets);
};

}  // namespace tarvo::host
