#pragma once

// The LAN server's request handling, free of any socket: the checks every request passes, the
// routes and the handlers. The connection code (server.cpp) reads heads and bodies and writes
// what these functions answer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lan_display/assets.h"
#include "lan_display/response.h"
#include "lan_display/shared.h"

namespace tarvo::lan {

inline constexpr std::size_t kReadBufferLimit = 8192;
inline constexpr std::size_t kSendBodyLimit = 16384;
inline constexpr std::size_t kPairBodyLimit = 256;

/// One server, from a start to the next stop.
struct LanServerContext {
    LanServerContext(std::shared_ptr<LanShared> lan_shared,
                     std::shared_ptr<const DisplayAssetSource> asset_source)
        : shared(std::move(lan_shared)), assets(std::move(asset_source)) {}

    const std::shared_ptr<LanShared> shared;
    const std::shared_ptr<const DisplayAssetSource> assets;
    std::atomic<std::size_t> ordinary{0};
    std::atomic<std::size_t> overflow{0};
};

struct RequestHead {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
};

/// A header counts only when it occurs once with a value of visible ASCII, blanks or tabs.
[[nodiscard]] std::optional<std::string_view> readable_header(const RequestHead& head,
                                                              std::string_view name);

/// The raw value of the first `name=` piece of the query; pieces without "=" are skipped.
[[nodiscard]] std::optional<std::string_view> query_param(std::string_view query,
                                                          std::string_view name);

/// 1..64 ASCII letters, digits, "-" or "_".
[[nodiscard]] bool is_valid_client_id(std::string_view id) noexcept;

/// host [":" port] with an IPv4 address, a bracketed IPv6 address or "localhost".
[[nodiscard]] bool is_allowed_host(std::string_view host) noexcept;

[[nodiscard]] bool display_key_matches(LanShared& shared, std::string_view key);

/// Which connections may be admitted; `ordinary` and `overflow` are the context's counters.
enum class Admission { ordinary, overflow, refused };
[[nodiscard]] Admission admit_connection(LanServerContext& context);

/// The body that a POST route still needs, with its limit.
struct ReadBody {
    enum class Route { send, pair } route;
    std::size_t limit = 0;
    std::string client;  // the sending display, for /send
    std::string key;     // the key it sent, checked again once the body is in
};

/// A display's registered event stream.
struct StreamRegistration {
    std::shared_ptr<FrameQueue> queue;
    std::uint64_t serial = 0;
};

using Routed = std::variant<Response, ReadBody, StreamRegistration>;

/// Checks the head and dispatches it. `overflow`: the connection was admitted as overflow.
[[nodiscard]] Routed route_request(LanServerContext& context, const RequestHead& head,
                                   bool overflow);

/// What a body route answers once its body was read within its limit.
[[nodiscard]] Response finish_body_route(LanServerContext& context, const ReadBody& route,
                                         const std::string& body);

/// Removes the stream's client (a newer one with the same id stays) and tells the till.
void drop_event_stream(LanShared& shared, std::uint64_t serial);

/// The first bytes of every event stream, and the keep-alive comment.
inline constexpr std::string_view kStreamPrelude = "retry: 2000\n\n";
inline constexpr std::string_view kStreamPing = ": ping\n\n";

}  // namespace tarvo::lan
