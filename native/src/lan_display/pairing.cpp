/*
 * Keeps at most one pending pairing code in the shared state and trades a correct guess for the
 * display key. Opening stores a fresh code with no failures, the check either uses it up or counts
 * a miss, and too many misses swap it for a lockout that blocks both opening and checking. All of
 * this state is touched under the shared mutex; expiry is decided on the monotonic clock, while
 * the wall-clock time is only reported.
 */
#include "lan_display/pairing.h"

#include <array>
#include <cstring>

namespace tarvo::lan {

namespace {

constexpr int kMaxDraws = 64;
// The largest multiple of 1,000,000 that fits in 32 bits, minus one: numbers above it would make
// the low codes more likely.
constexpr std::uint32_t kLargestUnbiased = 4'293'999'999U;

/// Clears a lockout that has passed; true while it still holds.
bool locked_out(LanSharedState& state, MonotonicClock::time_point now) {
    if (!state.lockout) {
        return false;
    }
    // The lockout instant itself already counts as passed.
    if (now < *state.lockout) {
        return true;
    }
    state.lockout.reset();
    return false;
}

}  // namespace

std::optional<std::string> draw_pairing_code(const RandomSource& random) {
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        std::array<std::uint8_t, 4> bytes{};
        if (!random(bytes)) {
            return std::nullopt;
        }
        std::uint32_t number = 0;
        std::memcpy(&number, bytes.data(), bytes.size());
        // Redrawing, rather than reducing such a number, leaves exactly 4,294 numbers behind each
        // code.
        if (number > kLargestUnbiased) {
            continue;
        }
        std::string code = std::to_string(number % 1'000'000U);
        // Restores the leading zeros that to_string drops: 7,000,042 leaves 42, which becomes
        // 000042.
        code.insert(0, 6 - code.size(), '0');
        return code;
    }
    return std::nullopt;
}

host::Result<PairingOffer> open_pairing(LanShared& shared) {
    const std::int64_t now_ms = shared.clock.wall_ms();
    std::lock_guard lock(shared.mutex);
    const MonotonicClock::time_point now = shared.clock.monotonic();
    if (locked_out(shared.state, now)) {
        return host::Error{.code = "LAN_PAIRING_COOLDOWN", .detail = {}};
    }
    // Drawn before the state is touched, so a failing random source leaves an earlier pending code
    // in place.
    std::optional<std::string> code = draw_pairing_code(shared.random);
    if (!code) {
        return host::Error{.code = "LAN_PAIRING_UNAVAILABLE", .detail = {}};
    }
    const std::int64_t expires_at_ms = now_ms + std::chrono::milliseconds(kPairingLifetime).count();
    shared.state.pairing = PairingCode{.code = *code,
                                       .expires = now + kPairingLifetime,
                                       .expires_at_ms = expires_at_ms,
                                       .failures = 0};
    return PairingOffer{.code = std::move(*code), .expires_at_ms = expires_at_ms};
}

void close_pairing(LanShared& shared) {
    std::lock_guard lock(shared.mutex);
    shared.state.pairing.reset();
}

std::optional<std::int64_t> pending_pairing_expiry(LanSharedState& state,
                                                   MonotonicClock::time_point now) {
    if (!state.pairing) {
        return std::nullopt;
    }
    if (state.pairing->expires <= now) {
        state.pairing.reset();
        return std::nullopt;
    }
    return state.pairing->expires_at_ms;
}

std::optional<std::string> check_pairing_code(LanShared& shared, std::string_view candidate) {
    std::lock_guard lock(shared.mutex);
    LanSharedState& state = shared.state;
    const MonotonicClock::time_point now = shared.clock.monotonic();
    // A guess made without a display key or during the lockout is refused without counting as a
    // failure.
    if (!state.display_key || locked_out(state, now) || !state.pairing) {
        return std::nullopt;
    }
    if (state.pairing->expires <= now) {
        state.pairing.reset();
        return std::nullopt;
    }
    if (constant_time_equal(state.pairing->code, candidate)) {
        state.pairing.reset();
        return state.display_key;
    }
    // With the limit at 5, misses one to four leave the code pending; the fifth removes it and
    // starts the lockout.
    if (++state.pairing->failures >= kPairingMaxFailures) {
        state.pairing.reset();
        state.lockout = now + kPairingLockout;
    }
    return std::nullopt;
}

}  // namespace tarvo::lan
