#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::host {

/// A content-security policy: directives in the order they are sent, each with its sources.
class ContentSecurityPolicy {
public:
    using Directive = std::pair<std::string, std::vector<std::string>>;

    ContentSecurityPolicy() = default;
    explicit ContentSecurityPolicy(std::vector<Directive> directives)
        : directives_(std::move(directives)) {}

    /// The header value: "name source source; name source ...".
    [[nodiscard]] std::string text() const;

    /// This policy with extra sources on `script-src` (added as a directive when absent).
    [[nodiscard]] ContentSecurityPolicy with_script_sources(
        std::span<const std::string_view> sources) const;
    /// This policy with extra sources on `directive` (added when absent).
    [[nodiscard]] ContentSecurityPolicy with_sources(std::string_view directive,
                                                     std::span<const std::string_view> sources) const;

    [[nodiscard]] const std::vector<Directive>& directives() const { return directives_; }

private:
    std::vector<Directive> directives_;
};

}  // namespace tarvo::host
