/*
 * Starts, stops and reports on the LAN server for the main window, and hands frames to the
 * connected displays. start prepares the shared state, waits for a previous accept loop, binds a
 * port and spawns a new loop; stop_lan_server aborts that loop and leaves it for the next start to
 * wait on. mutex_ guards the server, its port and the generation, start_lock_ lets one start run
 * at a time, and the displays' state has its own mutex in LanShared. That state is kept after a
 * stop, so server_ decides whether the server counts as running.
 */
#include "lan_display/lan_display.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "app_events.h"
#include "commands/arguments.h"
#include "commands/unique_fd.h"
#include "lan_display/http.h"
#include "lan_display/pairing.h"
#include "lan_display/server.h"

namespace tarvo::lan {

namespace {

using nlohmann::ordered_json;

host::Error error(std::string code) {
    return host::Error{.code = std::move(code), .detail = {}};
}

CommandResult not_main_window() {
    return error("LAN_NOT_MAIN_WINDOW");
}

// These characters include no "&", "%" or blank, so a secret passes unchanged through
// readable_header and through query_param, which splits at the first "=" only.
bool is_valid_secret(std::string_view secret) {
    return secret.size() >= 32 && secret.size() <= 128 &&
           std::all_of(secret.begin(), secret.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '=' || c == '_';
           });
}

ordered_json clients_json(const std::vector<ClientInfo>& clients) {
    // Made an array at once, so that an empty client list is reported as [] and not as null.
    ordered_json list = ordered_json::array();
    for (const ClientInfo& client : clients) {
        list.push_back(ordered_json{{"id", client.id}, {"sinceMs", client.since_ms}});
    }
    return list;
}

// Finds the local IPv4 address that the system would use towards the probe host. A failure at any
// step gives nullopt, which the status reports as a null "ip".
std::optional<std::string> outward_ip(const std::string& probe_host, std::uint16_t probe_port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    // Numeric forms only, so no name lookup can hold up a status call; a host name fails here.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(probe_host.c_str(), std::to_string(probe_port).c_str(), &hints, &found) != 0) {
        return std::nullopt;
    }
    // The address list, and the socket after it, have owners from here on, so the early returns
    // below need no cleanup.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> target(found, freeaddrinfo);
    const commands::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return std::nullopt;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    // A UDP "connect" only picks the route and the local address; no packet leaves.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::connect(socket.get(), target->ai_addr, target->ai_addrlen) != 0) {
        return std::nullopt;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return std::nullopt;
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* address =
        local.ss_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&local)->sin6_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&local)->sin_addr);
    if (inet_ntop(local.ss_family, address, text.data(), text.size()) == nullptr) {
        return std::nullopt;
    }
    std::string ip(text.data());
    // A loopback or unspecified address cannot be reached from another device, so it counts as no
    // address.
    if (ip == "0.0.0.0" || ip.starts_with("127.") || ip == "::" || ip == "::1") {
        return std::nullopt;
    }
    return ip;
}

}  // namespace

host::Result<std::uint16_t> decode_lan_port(const nlohmann::json& value) {
    if (value.is_null()) {
        return kDefaultPort;
    }
    // The range is tested at 64 bits before the narrowing, which would turn 65536 into 0. An
    // unsigned number too large for int64 becomes negative in the conversion and fails as well.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
        value.get<std::int64_t>() <= 65535) {
        return static_cast<std::uint16_t>(value.get<std::int64_t>());
    }
    return commands::argument_error("expected an integer from 0 to 65535, or null");
}

bool is_private_ipv4(std::string_view ip) {
    in_addr address{};
    if (inet_pton(AF_INET, std::string(ip).c_str(), &address) != 1) {
        return false;
    }
    // inet_pton stores the address in network order; the shifts below need host order.
    const std::uint32_t value = ntohl(address.s_addr);
    // Compares only the leading bits: for 12 bits, 0xAC140101 >> 20 and 0xAC100000 >> 20 are both
    // 0xAC1, while 0xAC200000 gives 0xAC2. `bits` must be 1 to 32, since 0 would shift by the full
    // width, which is undefined.
    const auto in = [value](std::uint32_t network, int bits) {
        return (value >> (32 - bits)) == (network >> (32 - bits));
    };
    return in(0x0A000000U, 8) || in(0xAC100000U, 12) || in(0xC0A80000U, 16) || in(0xA9FE0000U, 16);
}

OutwardAddress probe_outward_address(const std::string& probe_host, std::uint16_t probe_port) {
    OutwardAddress outward{.ip = outward_ip(probe_host, probe_port), .is_private = false};
    outward.is_private = outward.ip && is_private_ipv4(*outward.ip);
    return outward;
}

// The sink keeps a reference to `events`, which must outlive the LanShared that holds the sink.
// Exceptions end here and become false, which finish_send answers with 503.
LanEventSink event_sink_to_main(AppEvents& events) {
    return [&events](const LanEvent& event) {
        try {
            if (const auto* clients = std::get_if<ClientsEvent>(&event)) {
                nlohmann::json list = nlohmann::json::array();
                for (const ClientInfo& client : clients->clients) {
                    list.push_back({{"id", client.id}, {"sinceMs", client.since_ms}});
                }
                events.emit_to_main(kClientsEvent, {{"clients", std::move(list)}});
            } else {
                const auto& message = std::get<ToTillEvent>(event);
                events.emit_to_main(kToTillEvent,
                                    {{"client", message.client}, {"body", message.body}});
            }
            return true;
        } catch (...) {
            return false;
        }
    };
}

LanDisplay::LanDisplay(AssetCatalog assets, LanOptions options)
    : assets_(std::move(assets)), options_(std::move(options)) {}

// Aborts the loop without waiting for it. The server context shares ownership of the state and
// assets, so they last as long as something still uses that context.
LanDisplay::~LanDisplay() {
    stop_lan_server();
}

// start_lock_ is held for the whole call, but mutex_ only for short stretches, so a stop can get
// in while this waits or binds. Comparing the generation noted in the first stretch with the
// current one in the second reveals such a stop.
CommandResult LanDisplay::start(std::string_view window, Runtime& runtime, AppEvents& events,
                                const StartArgs& args) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    if (!is_valid_secret(args.secret)) {
        return error("LAN_BAD_SECRET");
    }
    std::lock_guard start_lock(start_lock_);
    std::shared_ptr<LanShared> shared;
    std::shared_ptr<AcceptLoop> stopping;
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(mutex_);
        // Made on the first start and reused by later ones, along with the event sink it was given
        // then.
        if (!shared_) {
            shared_ = std::make_shared<LanShared>(event_sink_to_main(events), options_.limits,
                                                  options_.clock, options_.random);
        }
        shared = shared_;
        // A running server keeps its port, whatever args.port asks for; only the key is replaced.
        // The lock is released first because status_snapshot takes it again.
        if (server_) {
            lock.unlock();
            set_display_key(*shared, args.secret);
            return status_snapshot();
        }
        stopping = std::move(stopping_);
        generation = generation_;
    }
    // The aborted loop may still hold the port that is about to be bound.
    if (stopping) {
        stopping->wait();
    }
    auto assets = std::make_shared<const DisplayAssetSource>(
        build_asset_source(assets_, options_.diagnostics));
    std::unique_ptr<Listener> listener = bind_listener(runtime, options_.bind_address, args.port);
    // A port that cannot be bound is not fatal: port 0 lets the system choose a free one, and the
    // real number is read from the listener below. If 0 was asked for already, a second try would
    // be the same request.
    if (!listener && args.port != 0) {
        listener = bind_listener(runtime, options_.bind_address, 0);
    }
    if (!listener) {
        return error("LAN_BIND_FAILED");
    }
    {
        std::unique_lock lock(mutex_);
        if (generation != generation_) {
            // A stop came in while binding: give the listener up.
            lock.unlock();
            listener.reset();
            return status_snapshot();
        }
        // Set after the generation check and under mutex_, so a stop arriving now has to wait and
        // then clears the session; set earlier, the key could outlast that stop. It also precedes
        // the loop, so the first connection finds the key in place.
        set_display_key(*shared, args.secret);
        // Read now because the listener is moved into the loop. Without a port no loop is spawned,
        // and the start fails below.
        const std::optional<std::uint16_t> port = listener->port();
        std::shared_ptr<AcceptLoop> loop;
        if (port) {
            try {
                loop = spawn_accept_loop(std::move(listener), std::make_shared<LanServerContext>(
                                                                  shared, std::move(assets)));
            } catch (const std::exception&) {
                loop.reset();
            }
        }
        if (!loop) {
            lock.unlock();
            clear_lan_session(*shared);
            return error("LAN_BIND_FAILED");
        }
        server_ = std::move(loop);
        port_ = *port;
    }
    return status_snapshot();
}

void LanDisplay::stop_lan_server() {
    std::shared_ptr<LanShared> shared;
    {
        std::lock_guard lock(mutex_);
        // Raised even when no server runs, so that a start still waiting or binding notices the
        // stop and gives up.
        ++generation_;
        if (server_) {
            server_->abort();
            // Kept for the next start to wait on. The move also empties server_, so from here on
            // the server counts as stopped.
            stopping_ = std::move(server_);
        }
        shared = shared_;
    }
    if (shared) {
        clear_lan_session(*shared);
    }
}

CommandResult LanDisplay::stop(std::string_view window) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    stop_lan_server();
    return ordered_json(nullptr);
}

// shared_ is still set after a stop, so server_ is what gets tested. The returned pointer keeps
// the state alive if a stop comes in while the caller uses it.
std::shared_ptr<LanShared> LanDisplay::running_lan_shared() {
    std::lock_guard lock(mutex_);
    return server_ ? shared_ : nullptr;
}

// Takes mutex_ itself, so callers must have released it. The values are copied out first, and
// neither the address probe nor the wait for the displays' mutex happens under it.
ordered_json LanDisplay::status_snapshot() {
    bool running = false;
    std::uint16_t port = 0;
    std::shared_ptr<LanShared> shared;
    {
        std::lock_guard lock(mutex_);
        running = server_ != nullptr;
        port = port_;
        shared = shared_;
    }
    const OutwardAddress outward = probe_outward_address(options_.probe_host, options_.probe_port);
    std::vector<ClientInfo> clients;
    std::optional<std::int64_t> pairing;
    if (running && shared) {
        std::lock_guard lock(shared->mutex);
        clients = client_infos(shared->state);
        pairing = pending_pairing_expiry(shared->state, shared->clock.monotonic());
    }
    ordered_json status;
    status["running"] = running;
    // port_ keeps its last number after a stop, so it is shown only while the server runs.
    status["port"] = running ? ordered_json(port) : ordered_json(nullptr);
    status["ip"] = outward.ip ? ordered_json(*outward.ip) : ordered_json(nullptr);
    status["ipIsPrivate"] = outward.is_private;
    status["clients"] = clients_json(clients);
    status["pairing"] = pairing ? ordered_json{{"expiresAtMs", *pairing}} : ordered_json(nullptr);
    return status;
}

CommandResult LanDisplay::status(std::string_view window) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    return status_snapshot();
}

CommandResult LanDisplay::open_pairing(std::string_view window) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    const std::shared_ptr<LanShared> shared = running_lan_shared();
    if (!shared) {
        return error("LAN_NOT_RUNNING");
    }
    // Needs the `lan::` qualifier, since the member of the same name hides the free function.
    host::Result<PairingOffer> offer = lan::open_pairing(*shared);
    if (!offer.ok()) {
        return offer.error();
    }
    return ordered_json{{"code", offer->code}, {"expiresAtMs", offer->expires_at_ms}};
}

CommandResult LanDisplay::close_pairing(std::string_view window) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    if (const std::shared_ptr<LanShared> shared = running_lan_shared()) {
        lan::close_pairing(*shared);
    }
    return ordered_json(nullptr);
}

CommandResult LanDisplay::broadcast(std::string_view window, std::string_view frame) {
    if (window != kMainWindow) {
        return not_main_window();
    }
    const std::shared_ptr<LanShared> shared = running_lan_shared();
    // Tested before the frame itself, so without a server even an oversized frame is answered with
    // null and not with an error.
    if (!shared) {
        return ordered_json(nullptr);
    }
    if (frame.size() > kMaxFrameBytes) {
        return error("LAN_FRAME_TOO_LARGE");
    }
    // One whole-frame search per character: find_first_of tests each byte against the set in
    // turn, some 100 µs on a 16 KiB frame, more than the writes to every display.
    if (frame.find('\n') != std::string_view::npos || frame.find('\r') != std::string_view::npos) {
        // In an event stream a line break ends the "data:" field, so the rest of the frame would
        // be read as a separate line.
        return error("LAN_FRAME_HAS_LINE_BREAK");
    }
    std::string message;
    // Seven extra bytes: five for "data:" and two for the newlines, whose blank line ends the
    // event.
    message.reserve(frame.size() + 7);
    message.append("data:").append(frame).append("\n\n");
    // One immutable string behind a shared pointer serves the whole broadcast, so the text need
    // not be copied for each display.
    const Frame shared_frame = std::make_shared<const std::string>(std::move(message));
    std::vector<ClientInfo> clients;
    bool changed = false;
    {
        std::lock_guard lock(shared->mutex);
        changed = broadcast_frame(shared->state, shared_frame);
        // The list is copied under the same lock as the broadcast, so the till gets the clients as
        // this frame left them; an unchanged list is not sent.
        if (changed) {
            clients = client_infos(shared->state);
        }
    }
    if (changed) {
        send_clients(*shared, std::move(clients));
    }
    return ordered_json(nullptr);
}

}  // namespace tarvo::lan
