/*
 * Turns a parsed request head, and for some POST routes its body, into an answer or a registered
 * event stream. route_request applies the overflow, host, origin and path checks and then
 * dispatches; a POST to /send or /pair yields a ReadBody first, and finish_body_route answers once
 * the body is in. The display key and the client list live in LanShared and are used under its
 * mutex, while the till is told of list changes after the lock is released. admit_connection works
 * apart from this, on the context's atomic counters.
 */
#include "lan_display/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "lan_display/pairing.h"

namespace tarvo::lan {

namespace {

constexpr std::array<std::string_view, 13> kDisplayMessageTypes = {
    "hello",
    "presence",
    "bye",
    "receipt-active",
    "receipt-choice",
    "receipt-email",
    "self-entry-draft",
    "self-entry-submit",
    "self-entry-cancel",
    "self-entry-active",
    "signature-submit",
    "signature-cancel",
    "signature-active",
};

// Folds ASCII letters only, whatever the locale: 'A' (65) plus 32 gives 'a' (97).
bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
               };
               return lower(x) == lower(y);
           });
}

bool is_digits(std::string_view text) noexcept {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The five-digit cap comes before the conversion, so std::stoul cannot go out of range and throw.
// "65535" passes; "65536" and an empty port fail.
bool is_port(std::string_view text) noexcept {
    if (!is_digits(text) || text.size() > 5) {
        return false;
    }
    return std::stoul(std::string(text)) <= 65535;
}

// inet_pton needs a terminated string, which a view into a header does not promise, hence the
// copy.
template <int Family, class Address>
bool parses_as(std::string_view text) {
    Address address{};
    const std::string terminated(text);
    return inet_pton(Family, terminated.c_str(), &address) == 1;
}

// Decodes each sequence in full, because the range rules need the code point: E2 82 AC starts as
// 2, becomes 0x82 and then 0x20AC.
bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code_point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are not accepted as leads, since they could only encode values below 0x80 that
        // one byte already covers. That is why the overlong test below has no two-byte case.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code_point = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code_point = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code_point = lead & 0x07U;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end fails
        // instead of reading past the text.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return false;
            }
            code_point = (code_point << 6U) | (next & 0x3FU);
        }
        const bool overlong =
            (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
        // E0 80 80 decodes to 0 and is overlong, ED A0 80 decodes to the surrogate 0xD800, and F4
        // 90 80 80 decodes to 0x110000, beyond the last code point.
        if (overlong || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

/// A display message as the till accepts it: an object with `v` the integer 1 and a known type.
bool is_display_message(std::string_view body) {
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (!message.is_object()) {
        return false;
    }
    const auto version = message.find("v");
    // The JSON type is tested before the value, so 1.0 and "1" are refused although they look like
    // version 1.
    if (version == message.end() || !version->is_number_integer() || *version != 1) {
        return false;
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) {
        return false;
    }
    const auto& name = type->get_ref<const std::string&>();
    return std::find(kDisplayMessageTypes.begin(), kDisplayMessageTypes.end(), name) !=
           kDisplayMessageTypes.end();
}

/// A display id when `c` gives none: "s" and 12 hex digits, or "s" and the serial when the
/// random source fails. Caller holds the lock.
std::string generated_client_id(const LanShared& shared) {
    std::string id = "s";
    std::array<std::uint8_t, 6> bytes{};
    if (!shared.random(bytes)) {
        // The serial is read before open_event_stream raises it: with serial 4 the id is "s4" and
        // the stream itself gets serial 5.
        id += std::to_string(shared.state.serial);
        return id;
    }
    for (const std::uint8_t byte : bytes) {
        // Room for two digits and the terminator that snprintf writes. The byte 0x0a gives "0a",
        // which keeps the id at 13 characters.
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02x", byte);
        id += hex.data();
    }
    return id;
}

// The key check, the replacement, the capacity check and the registration share one lock, so
// neither a key change nor a second stream can come between them. The key is therefore compared in
// place and not through display_key_matches, which takes the lock itself.
Routed open_event_stream(LanShared& shared, std::string_view query) {
    const std::optional<std::string_view> key = query_param(query, "k");
    if (!key) {
        return status_only(401);
    }
    const std::optional<std::string_view> requested = query_param(query, "c");
    StreamRegistration registration;
    std::vector<ClientInfo> clients;
    {
        std::lock_guard lock(shared.mutex);
        LanSharedState& state = shared.state;
        if (!state.display_key || !constant_time_equal(*state.display_key, *key)) {
            return status_only(401);
        }
        // An unusable `c` is no error: the display gets a generated id, as if it had sent none.
        std::string id = requested && is_valid_client_id(*requested) ? std::string(*requested)
                                                                     : generated_client_id(shared);
        std::erase_if(state.clients, [&](DisplayClient& client) {
            if (client.id != id) {
                return false;
            }
            // The earlier registration shares this queue, so it is closed explicitly; erasing the
            // entry would only drop one of its owners.
            client.sender->close();
            return true;
        });
        // A replaced stream frees its own slot, so a refusal here never follows a replacement.
        if (state.clients.size() >= shared.limits.max_clients) {
            return status_only(503);
        }
        registration.queue = std::make_shared<FrameQueue>(shared.limits.client_queue);
        // A stream and its replacement share an id but not a serial, which lets drop_event_stream
        // tell them apart.
        registration.serial = ++state.serial;
        state.clients.push_back(DisplayClient{.id = std::move(id),
                                              .sender = registration.queue,
                                              .serial = registration.serial,
                                              .since_ms = shared.clock.wall_ms()});
        clients = client_infos(state);
    }
    send_clients(shared, std::move(clients));
    return registration;
}

Response redirect_to_display() {
    Response response = status_only(302);
    response.set("location", "/ecran");
    return response;
}

Response method_not_allowed() {
    Response response = status_only(405);
    response.set("allow", "GET, POST");
    return response;
}

// Runs after the checks in route_request. The fixed routes are compared first; a GET for another
// path becomes an asset lookup, while a POST for one is a plain 404. A fixed route asked for with
// the wrong one of the two methods answers 405, so the caller learns that the path exists.
Routed dispatch(LanServerContext& context, const RequestHead& head, std::string_view path,
                std::string_view query) {
    LanShared& shared = *context.shared;
    if (head.method == "GET") {
        if (path == "/") {
            return redirect_to_display();
        }
        if (path == "/ecran") {
            return serve_display_asset(*context.assets, kDisplayPage);
        }
        if (path == "/events") {
            return open_event_stream(shared, query);
        }
        if (path == "/ping") {
            const std::optional<std::string_view> key = query_param(query, "k");
            return status_only(key && display_key_matches(shared, *key) ? 204 : 401);
        }
        if (path == "/send" || path == "/pair") {
            return method_not_allowed();
        }
        return serve_display_asset(*context.assets, path);
    }
    if (head.method == "POST") {
        if (path == "/send") {
            const std::optional<std::string_view> key = readable_header(head, "x-display-key");
            if (!key || !display_key_matches(shared, *key)) {
                return status_only(401);
            }
            const std::optional<std::string_view> client =
                readable_header(head, "x-display-client");
            if (!client || !is_valid_client_id(*client)) {
                return status_only(400);
            }
            // The client and key are copied, because the body arrives later and the ReadBody must
            // not depend on views into the head.
            return ReadBody{.route = ReadBody::Route::send,
                            .limit = kSendBodyLimit,
                            .client = std::string(*client),
                            .key = std::string(*key)};
        }
        // No key is asked for on this route, since its successful answer is what hands the secret
        // to a display.
        if (path == "/pair") {
            return ReadBody{
                .route = ReadBody::Route::pair, .limit = kPairBodyLimit, .client = {}, .key = {}};
        }
        if (path == "/" || path == "/ecran" || path == "/events" || path == "/ping") {
            return method_not_allowed();
        }
        return status_only(404);
    }
    return method_not_allowed();
}

Response finish_send(LanServerContext& context, const ReadBody& route, const std::string& body) {
    LanShared& shared = *context.shared;
    if (!is_display_message(body) || !is_valid_utf8(body)) {
        return status_only(400);
    }
    // The key may have changed while the body was read.
    if (!display_key_matches(shared, route.key)) {
        return status_only(401);
    }
    // A false from the sink, for instance after an exception while emitting, becomes 503, so the
    // display does not take the message as delivered.
    return status_only(shared.sink(ToTillEvent{.client = route.client, .body = body}) ? 204 : 503);
}

// A malformed body or one without a string "code" leaves the candidate empty and still goes to
// check_pairing_code, so it is judged in the same place as a wrong code.
Response finish_pair(LanServerContext& context, const std::string& body) {
    std::string candidate;
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object()) {
        const auto code = parsed.find("code");
        if (code != parsed.end() && code->is_string()) {
            candidate = code->get<std::string>();
        }
    }
    const std::optional<std::string> secret = check_pairing_code(*context.shared, candidate);
    if (!secret) {
        return status_only(403);
    }
    Response response{
        .status = 200, .headers = {}, .body = nlohmann::json{{"secret", *secret}}.dump()};
    response.set("content-type", "application/json");
    return response;
}

}  // namespace

// The result points into `head` and is valid only as long as that is. An absent, a repeated and an
// unreadable header all give nullopt; a caller that must tell them apart looks at the headers
// itself, as route_request does for Origin.
std::optional<std::string_view> readable_header(const RequestHead& head, std::string_view name) {
    std::optional<std::string_view> found;
    for (const auto& [header, value] : head.headers) {
        if (!equals_ignoring_case(header, name)) {
            continue;
        }
        if (found) {
            return std::nullopt;
        }
        found = value;
    }
    if (found && !std::all_of(found->begin(), found->end(),
                              [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); })) {
        return std::nullopt;
    }
    return found;
}

// In "c=a&k=b=" a search for "k" passes over "c=a", then splits "k=b=" at its first "=" and
// returns "b=". Nothing is percent-decoded, and "k=" gives an empty value rather than nullopt.
std::optional<std::string_view> query_param(std::string_view query, std::string_view name) {
    while (true) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && piece.substr(0, equals) == name) {
            return piece.substr(equals + 1);
        }
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        query.remove_prefix(end + 1);
    }
}

bool is_valid_client_id(std::string_view id) noexcept {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Any DNS name other than "localhost" is refused, even one that resolves to this machine.
bool is_allowed_host(std::string_view host) noexcept {
    std::string_view name = host;
    std::optional<std::string_view> port;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos ||
            !parses_as<AF_INET6, in6_addr>(host.substr(1, close - 1))) {
            return false;
        }
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return false;
            }
            port = rest.substr(1);
        }
    } else {
        // The first colon ends the name, so an IPv6 address without brackets leaves at most its
        // first group here and fails the IPv4 test.
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            name = host.substr(0, colon);
            port = host.substr(colon + 1);
        }
        if (!equals_ignoring_case(name, "localhost") && !parses_as<AF_INET, in_addr>(name)) {
            return false;
        }
    }
    // A missing port is fine, but "localhost:" has an empty one and is refused.
    return !port || is_port(*port);
}

bool display_key_matches(LanShared& shared, std::string_view key) {
    std::lock_guard lock(shared.mutex);
    return shared.state.display_key && constant_time_equal(*shared.state.display_key, key);
}

// Each counter is raised first and lowered again if its old value had reached the limit, so two
// connections racing for the last slot cannot both get it. For an admitted connection the counter
// stays raised on return.
Admission admit_connection(LanServerContext& context) {
    const LanLimits& limits = context.shared->limits;
    if (context.ordinary.fetch_add(1) < limits.max_connections) {
        return Admission::ordinary;
    }
    context.ordinary.fetch_sub(1);
    std::size_t displays = 0;
    {
        std::lock_guard lock(context.shared->mutex);
        displays = context.shared->state.clients.size();
    }
    // Overflow leaves room for displays that are not yet registered: with max_clients 4 and 3
    // registered, one connection. The comparison keeps the unsigned subtraction from wrapping.
    const std::size_t allowance = limits.max_clients > displays ? limits.max_clients - displays : 0;
    if (context.overflow.fetch_add(1) < allowance) {
        return Admission::overflow;
    }
    context.overflow.fetch_sub(1);
    return Admission::refused;
}

Routed route_request(LanServerContext& context, const RequestHead& head, bool overflow) {
    const std::string_view target = head.target;
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    // The overflow allowance is sized for event streams, so other paths are turned away before the
    // remaining checks.
    if (overflow && path != "/events") {
        return status_only(503);
    }
    // Origin form starts with "/"; "*" carries neither scheme nor authority and fails the path
    // rule.
    if (!target.starts_with('/') && target != "*") {
        return status_only(400);
    }
    const std::optional<std::string_view> host = readable_header(head, "host");
    if (!host) {
        return status_only(400);
    }
    if (!is_allowed_host(*host)) {
        return status_only(403);
    }
    // Presence is tested apart from readability, because readable_header gives nullopt for both;
    // otherwise a repeated Origin would count as none.
    const bool has_origin = std::any_of(
        head.headers.begin(), head.headers.end(),
        [](const auto& header) { return equals_ignoring_case(header.first, "origin"); });
    if (has_origin) {
        const std::optional<std::string_view> origin = readable_header(head, "origin");
        // With Host "localhost:8080", what follows the seven characters of the scheme must also be
        // "localhost:8080", port included. An opaque origin, sent as "null", fails on the scheme.
        if (!origin || !origin->starts_with("http://") ||
            !equals_ignoring_case(origin->substr(7), *host)) {
            return status_only(403);
        }
    }
    if (!is_valid_asset_path(path)) {
        return status_only(404);
    }
    return dispatch(context, head, path, query);
}

Response finish_body_route(LanServerContext& context, const ReadBody& route,
                           const std::string& body) {
    return route.route == ReadBody::Route::send ? finish_send(context, route, body)
                                                : finish_pair(context, body);
}

void drop_event_stream(LanShared& shared, std::uint64_t serial) {
    std::vector<ClientInfo> clients;
    {
        std::lock_guard lock(shared.mutex);
        const std::size_t removed = std::erase_if(shared.state.clients, [&](DisplayClient& client) {
            if (client.serial != serial) {
                return false;
            }
            client.sender->close();
            return true;
        });
        // Nothing matched, so the stream was already dropped or replaced, and the client list has
        // not changed here; the till is not told again.
        if (removed == 0) {
            return;
        }
        clients = client_infos(shared.state);
    }
    send_clients(shared, std::move(clients));
}

}  // namespace tarvo::lan
