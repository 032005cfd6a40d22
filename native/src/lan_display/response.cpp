/*
 * Holds the LAN server's answers as a plain status, header list and body, and adds the fixed
 * policy headers just before they are sent.
 */
#include "lan_display/response.h"

#include <algorithm>

namespace tarvo::lan {

void Response::set(std::string_view name, std::string value) {
    // Dropping earlier entries first keeps one value per name; the match is exact, so callers pass
    // lower-case names.
    std::erase_if(headers, [&](const auto& header) { return header.first == name; });
    headers.emplace_back(std::string(name), std::move(value));
}

const std::string* Response::find(std::string_view name) const {
    const auto it = std::find_if(headers.begin(), headers.end(),
                                 [&](const auto& header) { return header.first == name; });
    // Points into the header list, so the next set() may invalidate it.
    return it == headers.end() ? nullptr : &it->second;
}

Response status_only(int status) {
    return Response{.status = status, .headers = {}, .body = {}};
}

void add_general_headers(Response& response) {
    response.set("referrer-policy", "no-referrer");
    response.set("x-content-type-options", "nosniff");
    response.set("x-frame-options", "DENY");
    if (response.find("cache-control") == nullptr) {
        response.set("cache-control", "no-store");
    }
}

}  // namespace tarvo::lan
