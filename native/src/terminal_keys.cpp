/*
 * Creates, reads and uses one Ed25519 signing key per terminal. The store holds only the 32-byte
 * seed, written as 64 lowercase hex digits; the public key and the expanded signing key are
 * derived again for each operation that needs them. Reading goes from store to hex decoding to a
 * length check before any derivation. Seeds and signing keys stay in wiping buffers, while public
 * keys and signatures leave as ordinary hex strings.
 */
#include "terminal_keys.h"

#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tarvo::terminal_keys {
namespace {

constexpr std::size_t kSeedSize = crypto_sign_SEEDBYTES;
// The length message in read_seed() spells out 32, and key generation relies on the seed fitting
// one entropy request.
static_assert(kSeedSize == 32);

/// libsodium picks its fastest code paths here; signing is deterministic either way.
void start_sodium() {
    // sodium_init answers 1 when the library is already initialised, so that counts as started
    // too. The static runs it once, even with several threads.
    static const bool started = sodium_init() >= 0;
    (void)started;
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL and needs room for it: 32 bytes take 65 characters,
    // and dropping the last leaves 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Decodes hex of either case. The description names where a bad digit is but never the digit:
/// it is a piece of the secret.
host::Result<SecretBuffer> decode_hex(const SecretBuffer& text) {
    // Empty text passes this check and decodes to zero bytes; read_seed() then rejects it by
    // length.
    if (text.size() % 2 != 0) {
        return host::Error{"hex decode error", "Odd number of digits"};
    }
    SecretBuffer bytes(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_digit(text.data()[i]);
        const int low = hex_digit(text.data()[i + 1]);
        // Must come before the digits are combined, since -1 would corrupt the byte. Positions
        // count from zero, so "0g" reports 1; if both digits are bad, the first is named.
        if (high < 0 || low < 0) {
            return host::Error{"hex decode error", "Invalid character at position " +
                                                       std::to_string(high < 0 ? i : i + 1)};
        }
        // "a7" gives 10 and 7, hence 10 * 16 + 7 = 167.
        bytes.data()[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    return bytes;
}

host::Result<SecretBuffer> read_seed(SecretStore& store, const std::string& terminal_id) {
    host::Result<SecretBuffer> stored = store.read(terminal_id);
    if (!stored) {
        return stored.error();
    }
    host::Result<SecretBuffer> seed = decode_hex(*stored);
    // A decoding error skips this test and is returned unchanged below.
    if (seed && seed->size() != kSeedSize) {
        return host::Error{"invalid seed length",
                           "expected 32, got " + std::to_string(seed->size())};
    }
    return seed;
}

/// The expanded signing key of `seed` (wiped on destruction) and its public half.
struct KeyPair {
    explicit KeyPair(const SecretBuffer& seed) {
        start_sodium();
        // Reads exactly 32 bytes from the seed without checking its size, so callers must pass a
        // full-length one. Both outputs already exist, as members are initialised before the
        // constructor body.
        crypto_sign_seed_keypair(public_key.data(), signing_key.data(), seed.data());
    }
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    SecretBuffer signing_key{crypto_sign_SECRETKEYBYTES};
};

}  // namespace

// Calling this for a terminal that already has a key replaces the stored seed, after which the
// earlier key can no longer be loaded.
host::Result<std::string> generate_terminal_key(SecretStore& store,
                                                const std::string& terminal_id) {
    SecretBuffer seed(kSeedSize);
    if (::getentropy(seed.data(), seed.size()) != 0) {  // one request: 32 <= 256 bytes
        return host::Error{"getrandom error", std::strerror(errno)};
    }
    std::array<char, kSeedSize * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), seed.data(), seed.size());
    const SecretBuffer secret(hex.data(), kSeedSize * 2);
    // The array does not wipe itself, so it is cleared as soon as the buffer holds the digits,
    // before the store call can return early.
    sodium_memzero(hex.data(), hex.size());
    host::Result<std::nullptr_t> stored = store.write(terminal_id, secret);
    // The public key is returned only once its seed is stored, so a caller never receives one
    // whose private half was not saved.
    if (!stored) {
        return stored.error();
    }
    const KeyPair keys(seed);
    return to_hex(keys.public_key.data(), keys.public_key.size());
}

host::Result<std::string> terminal_public_key(SecretStore& store, const std::string& terminal_id) {
    host::Result<SecretBuffer> seed = read_seed(store, terminal_id);
    if (!seed) {
        return seed.error();
    }
    const KeyPair keys(*seed);
    return to_hex(keys.public_key.data(), keys.public_key.size());
}

host::Result<bool> has_terminal_key(SecretStore& store, const std::string& terminal_id) {
    // A failed read becomes false rather than an error. The stored text is not decoded, so true
    // does not promise a usable seed.
    return store.read(terminal_id).ok();
}

host::Result<std::nullptr_t> delete_terminal_key(SecretStore& store,
                                                 const std::string& terminal_id) {
    return store.remove(terminal_id);
}

host::Result<std::string> sign_entry_hash(SecretStore& store, const std::string& terminal_id,
                                          const std::string& entry_hash_hex) {
    host::Result<SecretBuffer> seed = read_seed(store, terminal_id);
    if (!seed) {
        return seed.error();
    }
    const KeyPair keys(*seed);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // Signs the characters of the hex text, not the bytes they encode: a 64-digit hash is a
    // 64-byte message, and changing letter case changes the signature. A verifier must use the
    // identical text. The length output is omitted because the signature size is fixed.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(entry_hash_hex.data()),
                         entry_hash_hex.size(), keys.signing_key.data());
    return to_hex(signature.data(), signature.size());
}

}  // namespace tarvo::terminal_keys
