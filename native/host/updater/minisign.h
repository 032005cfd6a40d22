#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/result.h"

namespace tarvo::host::updater {

/// Decodes standard Base64 (padding required, surrounding blanks ignored).
[[nodiscard]] Result<std::string> decode_base64(std::string_view text);

/// A minisign Ed25519 public key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};

    /// From the text of a minisign public-key file (comment line, then the key line).
    [[nodiscard]] static Result<MinisignPublicKey> from_file_text(std::string_view text);
};

/// Checks a minisign signature (the text of a .minisig file) of `data`: the signature over the
/// file, prehashed ("ED", BLAKE2b-512) or legacy ("Ed"), by this key, and the global signature
/// over the signature and its trusted comment. Answers the trusted comment.
[[nodiscard]] Result<std::string> verify_minisign(std::string_view data, std::string_view signature_text,
                                                  const MinisignPublicKey& key);

}  // namespace tarvo::host::updater
