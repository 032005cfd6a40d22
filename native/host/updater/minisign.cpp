/*
 * Decodes Base64 and minisign texts, and checks signatures over in-memory data with libsodium. Key
 * and signature texts are both cut into lines, and their Base64 lines are decoded into binary
 * records whose exact length is checked before any field is taken out. Verification starts with
 * the cheap tests of shape, algorithm and key id, then checks the signature over the data, and
 * last the global signature that covers the trusted comment. Failures come back as Error values
 * and are not thrown.
 */
#include "host/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvo::host::updater {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

Error invalid(std::string detail) {
    return Error{"UPDATE_SIGNATURE_INVALID", std::move(detail)};
}

// The views point into `text`, which must outlive the result. "a\r\nb\n" gives "a" and "b": a
// final newline adds no empty line, and empty text gives no lines.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        out.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return out;
}

// The static runs sodium_init once, even with several threads calling, and keeps its answer, so a
// failed start is not retried. sodium_init returns 1 when the library was already set up, hence
// the test for >= 0.
bool ensure_sodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    // An upper bound, cut down by the resize below: 56 characters that decode to 42 bytes get a
    // 45-byte buffer.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    // Because `end` is passed, libsodium stops at the first foreign character without reporting an
    // error. Comparing `end` with the end of the text is what refuses trailing garbage.
    if (!ensure_sodium() ||
        sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return Error{"UPDATE_BASE64_INVALID", "not valid Base64"};
    }
    out.resize(size);
    return out;
}

Result<MinisignPublicKey> MinisignPublicKey::from_file_text(std::string_view text) {
    const std::vector<std::string_view> file = lines(text);
    if (file.size() < 2) {
        return Error{"UPDATE_PUBKEY_INVALID", "a minisign public key has a comment line and a key line"};
    }
    const Result<std::string> raw = decode_base64(file[1]);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, the offsets copied below.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
        return Error{"UPDATE_PUBKEY_INVALID", "the key line is not an Ed25519 minisign key"};
    }
    MinisignPublicKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

Result<std::string> verify_minisign(std::string_view data, std::string_view signature_text,
                                    const MinisignPublicKey& key) {
    if (!ensure_sodium()) {
        return Error{"UPDATE_SIGNATURE_INVALID", "the signature library did not start"};
    }
    const std::vector<std::string_view> file = lines(signature_text);
    if (file.size() < 4 || !file[2].starts_with(kTrustedPrefix)) {
        return invalid("a minisign signature has four lines");
    }
    const Result<std::string> signature = decode_base64(file[1]);
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
    if (!signature || signature->size() != 74) {
        return invalid("the signature line is malformed");
    }
    const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
    if (algorithm != "ED" && algorithm != "Ed") {
        return invalid("unknown signature algorithm");
    }
    // The key id only gives a clearer message for a wrong key; the proof is the signature check
    // below.
    if (std::memcmp(key.key_id.data(), signature->data() + 2, key.key_id.size()) != 0) {
        return invalid("the archive was signed with another key");
    }
    const auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);

    // Declared outside the branch because `signed_bytes` may point into it until the check is
    // done.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> prehash{};
    std::string_view signed_bytes = data;
    if (algorithm == "ED") {
        crypto_generichash(prehash.data(), prehash.size(), reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        signed_bytes = std::string_view(reinterpret_cast<const char*>(prehash.data()), prehash.size());
    }
    if (crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                    signed_bytes.size(), key.key.data()) != 0) {
        return invalid("the archive does not match its signature");
    }

    const std::string_view trusted_comment = file[2].substr(kTrustedPrefix.size());
    const Result<std::string> global = decode_base64(file[3]);
    if (!global || global->size() != crypto_sign_BYTES) {
        return invalid("the global signature is malformed");
    }
    // The signed message is the 64 raw signature bytes followed by the comment without its prefix,
    // which ties the comment to this one signature.
    std::string covered(signature->data() + 10, 64);
    covered.append(trusted_comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                    key.key.data()) != 0) {
        return invalid("the trusted comment does not match its signature");
    }
    return std::string(trusted_comment);
}

}  // namespace tarvo::host::updater
