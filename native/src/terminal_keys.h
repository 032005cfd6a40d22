#pragma once

#include <cstddef>
#include <string>

#include "host/result.h"
#include "secret_store.h"

namespace tarvo::terminal_keys {

// A till's own Ed25519 key (RFC 8032, pure). Its 32-byte seed lives in `store` under the account
// `terminal_id`, taken exactly as given, as 64 lower-case hex digits; nothing is cached. Every
// copy of the seed and of the expanded key is wiped once used. Errors are the texts the commands
// answer: a fixed prefix and the underlying description (host::Error::message()).

/// Makes a fresh seed from the system's secure random source, stores it (replacing any earlier
/// key of the terminal) and answers its public key, 64 lower-case hex digits.
[[nodiscard]] host::Result<std::string> generate_terminal_key(SecretStore& store,
                                                              const std::string& terminal_id);

/// The stored key's public key, 64 lower-case hex digits.
[[nodiscard]] host::Result<std::string> terminal_public_key(SecretStore& store,
                                                            const std::string& terminal_id);

/// Whether a secret is stored for the terminal (its content is not checked); never fails.
[[nodiscard]] host::Result<bool> has_terminal_key(SecretStore& store,
                                                  const std::string& terminal_id);

[[nodiscard]] host::Result<std::nullptr_t> delete_terminal_key(SecretStore& store,
                                                               const std::string& terminal_id);

/// The signature of the UTF-8 bytes of `entry_hash_hex` exactly as given (not hex-decoded,
/// trimmed or case-folded), 128 lower-case hex digits.
[[nodiscard]] host::Result<std::string> sign_entry_hash(SecretStore& store,
                                                        const std::string& terminal_id,
                                                        const std::string& entry_hash_hex);

}  // namespace tarvo::terminal_keys
