/*
 * Turns the embedded configuration text into a Context, or into one error. from_config parses the
 * JSON and reads each section with at() and get(), which throw on a missing key or a wrong type;
 * the helpers for the policy and the permissions throw in the same way. A single catch around it
 * all means that a caller gets either a complete context or an error, never a partly filled one.
 */
#include "host/context.h"

#include <nlohmann/json.hpp>

namespace tarvo::host {

namespace {

using nlohmann::json;

std::vector<std::string> strings(const json& value) {
    return value.get<std::vector<std::string>>();
}

// Each directive is a two-element array, name then list of sources, as in ["img-src", ["data:"]].
// The outer array keeps the order in which the policy is sent.
ContentSecurityPolicy read_policy(const json& directives) {
    std::vector<ContentSecurityPolicy::Directive> out;
    for (const json& directive : directives) {
        out.emplace_back(directive.at(0).get<std::string>(), strings(directive.at(1)));
    }
    return ContentSecurityPolicy(std::move(out));
}

// A rule grants commands per service: "*" for every command the service offers, or a list.
PermissionTable read_permissions(const json& rules, const json& services) {
    std::vector<PermissionTable::Rule> out;
    for (const json& rule : rules) {
        PermissionTable::Rule read{.window_pattern = rule.at("windows").get<std::string>(), .commands = {}};
        for (const auto& [service, grant] : rule.at("allow").items()) {
            // A service missing from the services section throws here, so a misspelt name fails
            // the whole context instead of granting nothing.
            const json& offered = services.at(service);
            // With "*" the loop runs over the offered list itself. Any other bare string iterates
            // as a single element, so "read" grants the same as ["read"].
            const json& granted = grant.is_string() && grant == "*" ? offered : grant;
            for (const json& command : granted) {
                const std::string name = command.get<std::string>();
                // A listed command must be one the service offers; otherwise the configuration is
                // refused.
                if (std::find(offered.begin(), offered.end(), name) == offered.end()) {
                    throw std::invalid_argument(service + " offers no command " + name);
                }
                // Stored as one flat name: service "fs" with command "read" becomes "fs|read".
                read.commands.insert(service + "|" + name);
            }
        }
        out.push_back(std::move(read));
    }
    return PermissionTable(std::move(out));
}

}  // namespace

Result<Context> Context::from_config(std::string_view config_json, const EmbeddedAssets& assets) {
    try {
        const json config = json::parse(config_json);
        const json& identity = config.at("identity");
        std::vector<WindowConfig> windows;
        for (const json& window : config.at("windows")) {
            windows.push_back({.label = window.at("label").get<std::string>(),
                               .url = window.at("url").get<std::string>(),
                               .title = window.at("title").get<std::string>(),
                               .width = window.at("width").get<int>(),
                               .height = window.at("height").get<int>()});
        }
        ContentSecurityPolicy policy = read_policy(config.at("security").at("csp"));
        const json& scopes = config.at("scopes");
        const json& updater = config.at("updater");
        // Built while policy is still intact, because the Context initialiser below moves it away.
        AssetProtocol protocol(AssetTable(assets), policy);
        return Context{
            .identity = {.product_name = identity.at("productName").get<std::string>(),
                         .identifier = identity.at("identifier").get<std::string>(),
                         .version = identity.at("version").get<std::string>(),
                         .description = identity.at("description").get<std::string>()},
            .windows = std::move(windows),
            .dev_url = config.at("build").at("devUrl").get<std::string>(),
            .policy = std::move(policy),
            .permissions = read_permissions(config.at("permissions"), config.at("services")),
            .scopes = {.fs = FileScope(strings(scopes.at("fs"))),
                       .http = UrlScope(strings(scopes.at("http"))),
                       .opener = UrlScope(strings(scopes.at("opener")))},
            .updater = {.endpoints = strings(updater.at("endpoints")),
                        .pubkey = updater.at("pubkey").get<std::string>()},
            .assets = std::move(protocol),
        };
    } catch (const std::exception& e) {
        // Parse errors, missing keys, wrong types and refused grants all end here, with the
        // exception's text as the message.
        return Error{"CONTEXT_INVALID", e.what()};
    }
}

}  // namespace tarvo::host
