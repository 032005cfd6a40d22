#pragma once

// The LAN customer-display server seen from the till window: the process-wide state and its
// six commands. No Boost type crosses this header.

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"
#include "lan_display/assets.h"
#include "lan_display/shared.h"

namespace tarvo {
class AppEvents;
class Runtime;
}  // namespace tarvo

namespace tarvo::lan {

class AcceptLoop;

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::uint16_t kDefaultPort = 47815;
inline constexpr std::size_t kMaxFrameBytes = 524288;

inline constexpr std::string_view kClientsEvent = "customer-display:lan-clients";
inline constexpr std::string_view kToTillEvent = "customer-display:lan-to-till";

/// Command results keep their keys in the order the interface documents.
using CommandResult = host::Result<nlohmann::ordered_json>;

struct LanOptions {
    std::string bind_address = "0.0.0.0";
    /// Where the outward-address probe "connects" its UDP socket (nothing is sent).
    std::string probe_host = "8.8.8.8";
    std::uint16_t probe_port = 80;
    LanClock clock = system_clock();
    RandomSource random = system_random;
    LanLimits limits;
    DiagnosticLine diagnostics = write_to_stderr;
};

struct StartArgs {
    std::string secret;
    std::uint16_t port = kDefaultPort;
};

/// Decoder of the `port` argument of `lan_display_start` (null or absent: 47815); it fails with
/// commands::kArgumentInvalid. `secret` and `frame` are plain strings (commands::decode_string).
[[nodiscard]] host::Result<std::uint16_t> decode_lan_port(const nlohmann::json& value);

/// The outward address and whether it is private, as the status reports them.
struct OutwardAddress {
    std::optional<std::string> ip;
    bool is_private = false;
};
[[nodiscard]] OutwardAddress probe_outward_address(const std::string& probe_host,
                                                   std::uint16_t probe_port);
[[nodiscard]] bool is_private_ipv4(std::string_view ip);

/// A sink that queues events for the window `main` and returns at once.
[[nodiscard]] LanEventSink event_sink_to_main(AppEvents& events);

/// The process-wide LAN display state. Commands check the caller's window first. `start` may
/// block (it waits for a previous loop to end): run it on the blocking pool.
class LanDisplay {
  public:
    explicit LanDisplay(AssetCatalog assets, LanOptions options = {});
    ~LanDisplay();
    LanDisplay(const LanDisplay&) = delete;
    LanDisplay& operator=(const LanDisplay&) = delete;

    CommandResult start(std::string_view window, Runtime& runtime, AppEvents& events,
                        const StartArgs& args);
    CommandResult stop(std::string_view window);
    CommandResult status(std::string_view window);
    CommandResult open_pairing(std::string_view window);
    CommandResult close_pairing(std::string_view window);
    CommandResult broadcast(std::string_view window, std::string_view frame);

    /// Stops accepting and clears the session; never waits. Also called when `main` is destroyed.
    void stop_lan_server();

    /// The shared record while a server runs.
    [[nodiscard]] std::shared_ptr<LanShared> running_lan_shared();

  private:
    nlohmann::ordered_json status_snapshot();

    const AssetCatalog assets_;
    const LanOptions options_;

    std::mutex start_lock_;  // held through a whole start; never by the other commands
    std::mutex mutex_;       // over the fields below
    std::shared_ptr<AcceptLoop> server_;
    std::uint16_t port_ = 0;
    std::shared_ptr<LanShared> shared_;
    std::shared_ptr<AcceptLoop> stopping_;
    std::uint64_t generation_ = 0;
};

}  // namespace tarvo::lan
