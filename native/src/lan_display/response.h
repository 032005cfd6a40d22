#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::lan {

/// A complete answer of the LAN server, before the general headers are added.
struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // lower-case names
    std::string body;

    void set(std::string_view name, std::string value);
    [[nodiscard]] const std::string* find(std::string_view name) const;
};

/// An empty answer with `status`.
[[nodiscard]] Response status_only(int status);

/// The headers every answer carries: referrer, sniffing and framing policies, and
/// `cache-control: no-store` unless the handler set a cache policy.
void add_general_headers(Response& response);

}  // namespace tarvo::lan
