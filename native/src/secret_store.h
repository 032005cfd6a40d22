#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace tarvo {

/// Bytes of a secret, overwritten with zeros when they go. A NUL follows the bytes, so the text
/// of a hex secret can be handed to C APIs as it is. Movable (the bytes travel), never copied.
class SecretBuffer {
  public:
    explicit SecretBuffer(std::size_t size);
    SecretBuffer(const char* text, std::size_t size);
    ~SecretBuffer();
    SecretBuffer(SecretBuffer&&) noexcept = default;
    SecretBuffer& operator=(SecretBuffer&&) = delete;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    [[nodiscard]] unsigned char* data() { return bytes_.data(); }
    [[nodiscard]] const unsigned char* data() const { return bytes_.data(); }
    [[nodiscard]] std::size_t size() const { return bytes_.size() - 1; }
    [[nodiscard]] const char* c_str() const { return reinterpret_cast<const char*>(data()); }
    [[nodiscard]] std::string_view text() const { return {c_str(), size()}; }

  private:
    std::vector<unsigned char> bytes_;
};

/// Where terminal secrets live: one item per account under the service `tarvo-caisse`. Errors
/// carry the keyring's own description, with the codes "keyring entry error" (the account
/// cannot name an item), "keyring get error", "keyring set error" and "keyring delete error"
/// (also when there is no item to read or delete).
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    [[nodiscard]] virtual host::Result<SecretBuffer> read(std::string_view account) = 0;
    /// Stores `secret`, replacing the account's item if there is one.
    [[nodiscard]] virtual host::Result<std::nullptr_t> write(std::string_view account,
                                                             const SecretBuffer& secret) = 0;
    [[nodiscard]] virtual host::Result<std::nullptr_t> remove(std::string_view account) = 0;
};

/// The desktop Secret Service (through libsecret), the user's default collection: the store the
/// till uses. Shared by the process; its calls block until the service answers.
[[nodiscard]] SecretStore& secret_service_store();

}  // namespace tarvo
