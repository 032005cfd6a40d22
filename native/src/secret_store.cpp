/*
 * Keeps secrets in zero-terminated buffers that are wiped on destruction, and stores them through
 * libsecret's blocking calls. Each store operation first turns the account into a C string, then
 * passes it with the fixed service name as the lookup attributes. A failed call yields either
 * libsecret's error or, when it reports none, a fixed description. The store has no data members,
 * so one process-wide instance serves every caller.
 */
#include "secret_store.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <cstring>
#include <memory>
#include <string>

namespace tarvo {

// The extra byte is the terminator: 64 hex digits occupy 65 bytes, while size() still answers 64.
SecretBuffer::SecretBuffer(std::size_t size) : bytes_(size + 1, 0) {}

SecretBuffer::SecretBuffer(const char* text, std::size_t size) : SecretBuffer(size) {
    // Copies only the text; the terminator is the zero left by the other constructor.
    std::memcpy(bytes_.data(), text, size);
}

SecretBuffer::~SecretBuffer() {
    // Unlike a plain memset, this call is not optimised away just before the memory is freed. A
    // moved-from buffer has nothing left to wipe.
    sodium_memzero(bytes_.data(), bytes_.size());
}

namespace {

constexpr const char* kService = "tarvo-caisse";
constexpr const char* kNoEntry = "No matching entry found in secure storage";

/// Items are found by service and account alone, whoever created them.
const SecretSchema* terminal_key_schema() {
    static const SecretSchema schema = [] {
        // Zero-initialising matters: the first attribute without a name marks the end of the list.
        SecretSchema s{};
        s.name = "com.tarvo.caisse.TerminalKey";
        // Lookups ignore the schema name, so items stored under another schema match as well.
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// A missing error, a null message and an empty message all get the fallback text, so the
// description is never blank.
host::Error keyring_error(const char* code, const GError* error) {
    return host::Error{code, error != nullptr && error->message != nullptr && *error->message
                                 ? error->message
                                 : "the Secret Service gave no reason"};
}

class SecretServiceStore final : public SecretStore {
  public:
    host::Result<SecretBuffer> read(std::string_view account) override {
        const auto name = item_account(account);
        if (!name) {
            return name.error();
        }
        GError* raw = nullptr;
        gchar* secret =
            secret_password_lookup_nonpageable_sync(terminal_key_schema(), nullptr, &raw, "service",
                                                    kService, "account", name->c_str(), nullptr);
        // Takes ownership straight after the call, so every return below frees the error; it stays
        // null on success.
        const ErrorPtr error(raw);
        // No secret and no error means that the search worked but matched nothing.
        if (secret == nullptr) {
            return error ? keyring_error("keyring get error", error.get())
                         : host::Error{"keyring get error", kNoEntry};
        }
        // The length comes from the first NUL, as libsecret returns the password as a C string.
        SecretBuffer copy(secret, std::strlen(secret));
        secret_password_free(secret);  // wipes libsecret's copy
        return copy;
    }

    host::Result<std::nullptr_t> write(std::string_view account,
                                       const SecretBuffer& secret) override {
        const auto name = item_account(account);
        if (!name) {
            return name.error();
        }
        const std::string label = "Tarvo terminal signing key (" + *name + ")";
        GError* raw = nullptr;
        // The secret also goes in as a C string, so it must contain no NUL. The final null
        // argument ends the attribute list and must stay last.
        const bool stored = secret_password_store_sync(
            terminal_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
            nullptr, &raw, "service", kService, "account", name->c_str(), nullptr);
        const ErrorPtr error(raw);
        if (!stored) {
            return keyring_error("keyring set error", error.get());
        }
        return nullptr;
    }

    host::Result<std::nullptr_t> remove(std::string_view account) override {
        const auto name = item_account(account);
        if (!name) {
            return name.error();
        }
        GError* raw = nullptr;
        const bool removed =
            secret_password_clear_sync(terminal_key_schema(), nullptr, &raw, "service", kService,
                                       "account", name->c_str(), nullptr);
        const ErrorPtr error(raw);
        // False without an error means nothing matched, so deleting an absent item is reported as
        // a failure.
        if (!removed) {
            return error ? keyring_error("keyring delete error", error.get())
                         : host::Error{"keyring delete error", kNoEntry};
        }
        return nullptr;
    }

  private:
    /// Attribute values are C strings: an account with a NUL would name another account's item.
    static host::Result<std::string> item_account(std::string_view account) {
        // For example, "till-1", a NUL and "x" would reach libsecret as just "till-1".
        if (account.find('\0') != std::string_view::npos) {
            return host::Error{"keyring entry error",
                               "the terminal identifier contains a NUL character"};
        }
        return std::string(account);
    }
};

}  // namespace

SecretStore& secret_service_store() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static SecretServiceStore store;
    return store;
}

}  // namespace tarvo
