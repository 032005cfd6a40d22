#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

namespace tarvo::host::updater {

struct HttpGetLimits {
    long connect_timeout_seconds = 15;
    long total_timeout_seconds = 0;  // 0: none; a stalled transfer still ends
    long stall_seconds = 60;
    const std::atomic<bool>* stop = nullptr;  // once true, the transfer ends within a second
};

/// Called once the response headers are in: status and the Content-Length when it is a decimal
/// number. Answering false abandons the transfer.
using OnHeaders = std::function<bool(long status, std::optional<std::uint64_t> content_length)>;
/// Called with each piece of the body. Answering false abandons the transfer.
using OnChunk = std::function<bool(std::string_view chunk)>;

/// GET over HTTP or HTTPS (no other protocol, redirects included). The body goes to `on_chunk`.
/// The answer is the final status, also when a callback abandoned the transfer.
Result<long> http_get(const std::string& url, const HttpGetLimits& limits, const OnHeaders& on_headers,
                      const OnChunk& on_chunk);

}  // namespace tarvo::host::updater
