// sign_entry_hash (a Secret Service round trip, hex decoding, key expansion, signing) against a
// bare libsodium signature of the same text with a ready expanded key.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <string>

#include "support/private_secret_service.h"
#include "terminal_keys.h"

namespace {

// 64 hex digits, the length of a 32-byte hash written as text. Both benchmarks sign from this same
// string.
const std::string kEntryHash(64, 'a');

void SignEntryHash(benchmark::State& state) {
    tarvo::testing::use_private_secret_service();
    auto& store = tarvo::secret_service_store();
    // The key is made once, before the timed loop, under the name that each sign_entry_hash call
    // then looks up.
    if (!tarvo::terminal_keys::generate_terminal_key(store, "bench-till")) {
        state.SkipWithError("no key");
        return;
    }
    for (auto _ : state) {
        auto signature = tarvo::terminal_keys::sign_entry_hash(store, "bench-till", kEntryHash);
        benchmark::DoNotOptimize(signature);
    }
}
// Much of the round trip is spent waiting on another process, which CPU time would miss, so wall
// time is used.
BENCHMARK(SignEntryHash)->UseRealTime();

void BareSign(benchmark::State& state) {
    // Only a negative result is a failure; sodium_init returns 1 when the library was already
    // initialised.
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium");
        return;
    }
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
    crypto_sign_keypair(public_key.data(), secret_key.data());
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    for (auto _ : state) {
        // The length pointer may be null because a detached signature has the fixed size
        // crypto_sign_BYTES.
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(kEntryHash.data()),
                             kEntryHash.size(), secret_key.data());
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(BareSign)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
