#pragma once

// The six-digit pairing code: its draw, its expiry and the check of a display's guess.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"
#include "lan_display/shared.h"

namespace tarvo::lan {

inline constexpr std::chrono::seconds kPairingLifetime{300};
inline constexpr std::chrono::seconds kPairingLockout{60};
inline constexpr std::uint32_t kPairingMaxFailures = 5;

/// Six decimal digits from the secure random source, without modulo bias: up to 64 draws of a
/// 32-bit number, refusing those above 4,293,999,999. Nothing when the source fails or every
/// draw was refused.
[[nodiscard]] std::optional<std::string> draw_pairing_code(const RandomSource& random);

struct PairingOffer {
    std::string code;
    std::int64_t expires_at_ms = 0;
};

/// Replaces any pending code with a new one, unless the lockout holds.
/// Errors: LAN_PAIRING_COOLDOWN, LAN_PAIRING_UNAVAILABLE.
[[nodiscard]] host::Result<PairingOffer> open_pairing(LanShared& shared);

/// Drops the pending code; the lockout stays.
void close_pairing(LanShared& shared);

/// The pending code's expiry for the status, removing it when it has expired. Caller holds the
/// lock.
[[nodiscard]] std::optional<std::int64_t> pending_pairing_expiry(LanSharedState& state,
                                                                 MonotonicClock::time_point now);

/// A display's guess: the display key when it matches the pending code (which is then used up),
/// nothing when refused. Five wrong guesses remove the code and lock pairing out for 60 s.
[[nodiscard]] std::optional<std::string> check_pairing_code(LanShared& shared,
                                                            std::string_view candidate);

}  // namespace tarvo::lan
