/*
 * Runs the terminal key commands against a keyring and checks keys, signatures and error texts,
 * with secret-tool as a second program that writes and reads the same items. The first test needs
 * a process that has not yet started the private Secret Service, because it points the session bus
 * at a missing socket; the TerminalKeys fixture then asks for that service before its tests. Both
 * go through the store that secret_service_store() hands out by reference. Nothing here clears the
 * keyring between tests, so the tests keep to account names of their own. Signatures are checked
 * with libsodium directly, apart from the code under test.
 */
#include "terminal_keys.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/private_secret_service.h"
#include "support/service.h"

namespace {

namespace keys = tarvo::terminal_keys;
using tarvo::secret_service_store;

// Folds a result into one string, so that a single comparison covers both outcomes and a mismatch
// prints the message.
template <class T>
std::string error_of(const tarvo::host::Result<T>& result) {
    return result.ok() ? "success" : result.error().message();
}

// Two digits make one byte, so 128 digits need a buffer of 64. A failed EXPECT does not leave the
// function, so callers still have to check the length they get back.
std::vector<unsigned char> from_hex(const std::string& hex) {
    std::vector<unsigned char> bytes(hex.size() / 2);
    std::size_t length = 0;
    EXPECT_EQ(sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length,
                             nullptr),
              0);
    bytes.resize(length);
    return bytes;
}

// The lengths are compared first because crypto_sign_verify_detached takes bare pointers and reads
// a fixed 64 and 32 bytes; && stops before that read when either length is wrong.
bool verifies(const std::string& signature_hex, const std::string& text,
              const std::string& public_key_hex) {
    const auto signature = from_hex(signature_hex);
    const auto public_key = from_hex(public_key_hex);
    return signature.size() == crypto_sign_BYTES &&
           public_key.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), public_key.data()) == 0;
}

bool is_lower_hex(const std::string& text, std::size_t digits) {
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// These run first: no Secret Service has been reached in this process yet.
TEST(TerminalKeysWithoutSecretService, EveryCommandAnswersItsKeyringError) {
    if (tarvo::testing::private_secret_service_started()) {
        GTEST_SKIP() << "the process already reached a Secret Service";
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvo-bus", 1);
    auto& store = secret_service_store();
    // rfind with position 0 matches only at the start, so an answer of 0 means the message has
    // this prefix. The rest of the text is left open.
    EXPECT_EQ(error_of(keys::generate_terminal_key(store, "T")).rfind("keyring set error: ", 0),
              0u);
    EXPECT_EQ(error_of(keys::terminal_public_key(store, "T")).rfind("keyring get error: ", 0), 0u);
    EXPECT_EQ(error_of(keys::sign_entry_hash(store, "T", "ab")).rfind("keyring get error: ", 0),
              0u);
    EXPECT_EQ(error_of(keys::delete_terminal_key(store, "T")).rfind("keyring delete error: ", 0),
              0u);
    // An unreachable keyring is not an error here: the answer is a plain false, the same as for a
    // missing key.
    auto has = keys::has_terminal_key(store, "T");
    ASSERT_TRUE(has.ok());
    EXPECT_FALSE(*has);
}

class TerminalKeys : public ::testing::Test {
  protected:
    void SetUp() override { tarvo::testing::use_private_secret_service(); }

    /// Puts `secret` in the keyring with the desktop's own tool, as another program would.
    static void plant(const std::string& account, const std::string& secret) {
        // Both values stand inside single quotes in a shell command, so neither may hold a single
        // quote. printf %s adds no newline, which would otherwise become part of the secret.
        tarvo::testing::run_or_throw("printf %s '" + secret +
                                     "' | secret-tool store --label=planted service tarvo-caisse "
                                     "account '" +
                                     account + "'");
    }
    // Answers an empty string when there is no such item; the NUL test relies on that.
    static std::string stored(const std::string& account) {
        return tarvo::testing::shell_output("secret-tool lookup service tarvo-caisse account '" +
                                            account + "'");
    }

    tarvo::SecretStore& store_ = secret_service_store();
};

TEST_F(TerminalKeys, MatchesTheFirstRfc8032Vector) {
    const std::string seed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
    const std::string public_key =
        "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
    const std::string signature =
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701c"
        "f9b46bd25bf5f0595bbe24655141438e7a100b";
    std::string upper = seed;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const std::string& planted : {seed, upper}) {  // either letter case reads
        plant("rfc-1", planted);
        EXPECT_EQ(error_of(keys::terminal_public_key(store_, "rfc-1")), "success");
        EXPECT_EQ(keys::terminal_public_key(store_, "rfc-1").value(), public_key);
        // The vector's message is empty, and Ed25519 signing is deterministic, so the whole
        // signature can be compared with a literal.
        EXPECT_EQ(keys::sign_entry_hash(store_, "rfc-1", "").value(), signature);
    }
}

TEST_F(TerminalKeys, GenerateStoresASeedAndRegeneratingReplacesIt) {
    auto first = keys::generate_terminal_key(store_, "till-gen");
    ASSERT_TRUE(first.ok()) << first.error().message();
    EXPECT_TRUE(is_lower_hex(*first, 64));
    EXPECT_TRUE(is_lower_hex(stored("till-gen"), 64));  // the seed, as lower-case hex
    EXPECT_EQ(keys::terminal_public_key(store_, "till-gen").value(), *first);
    EXPECT_TRUE(keys::has_terminal_key(store_, "till-gen").value());

    auto second = keys::generate_terminal_key(store_, "till-gen");
    ASSERT_TRUE(second.ok());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(keys::terminal_public_key(store_, "till-gen").value(), *second);
    // Each item found is headed by its object path in brackets, and grep counts those lines; --all
    // keeps the search from stopping at the first match.
    EXPECT_EQ(tarvo::testing::shell_output(
                  "secret-tool search --all service tarvo-caisse account till-gen 2>&1 "
                  "| grep -c '^\\[/'"),
              "1\n");  // one item, not two
    // The signature must come from the replacing seed: it verifies under the second key and no
    // longer under the first.
    const std::string signature = keys::sign_entry_hash(store_, "till-gen", "abc").value();
    EXPECT_TRUE(verifies(signature, "abc", *second));
    EXPECT_FALSE(verifies(signature, "abc", *first));
}

TEST_F(TerminalKeys, IdentifiersThatDifferInCaseAreTwoItems) {
    auto upper = keys::generate_terminal_key(store_, "Till-Case");
    auto lower = keys::generate_terminal_key(store_, "till-case");
    ASSERT_TRUE(upper.ok() && lower.ok());
    EXPECT_NE(*upper, *lower);
    ASSERT_TRUE(keys::delete_terminal_key(store_, "till-case").ok());
    EXPECT_EQ(keys::terminal_public_key(store_, "Till-Case").value(), *upper);
}

TEST_F(TerminalKeys, SignsTheTextExactlyAsGiven) {
    const std::string public_key = keys::generate_terminal_key(store_, "till-sign").value();
    const std::string lower = keys::sign_entry_hash(store_, "till-sign", "abc").value();
    const std::string upper = keys::sign_entry_hash(store_, "till-sign", "ABC").value();
    EXPECT_TRUE(is_lower_hex(lower, 128));
    EXPECT_NE(lower, upper);
    EXPECT_TRUE(verifies(lower, "abc", public_key));
    EXPECT_TRUE(verifies(upper, "ABC", public_key));
    EXPECT_FALSE(verifies(lower, "ABC", public_key));
    for (const std::string text : {"", " ab ", "caf\u00e9"}) {  // no trimming, UTF-8 bytes
        EXPECT_TRUE(
            verifies(keys::sign_entry_hash(store_, "till-sign", text).value(), text, public_key))
            << text;
    }
}

TEST_F(TerminalKeys, DeletingTwiceFailsAndTheKeyIsGone) {
    ASSERT_TRUE(keys::generate_terminal_key(store_, "till-del").ok());
    EXPECT_EQ(error_of(keys::delete_terminal_key(store_, "till-del")), "success");
    EXPECT_FALSE(keys::has_terminal_key(store_, "till-del").value());
    const std::string none = "No matching entry found in secure storage";
    // The second delete reports the missing item instead of passing. The prefix names the failed
    // operation; the rest is the same text the reads below give.
    EXPECT_EQ(error_of(keys::delete_terminal_key(store_, "till-del")),
              "keyring delete error: " + none);
    EXPECT_EQ(error_of(keys::terminal_public_key(store_, "till-del")),
              "keyring get error: " + none);
    EXPECT_EQ(error_of(keys::sign_entry_hash(store_, "till-del", "ab")),
              "keyring get error: " + none);
}

TEST_F(TerminalKeys, AMalformedSecretAnswersItsErrorAndStaysAsItIs) {
    struct Case {
        std::string secret;
        std::string error;
    };
    // 62 digits are 31 bytes, one short of a seed. Two more characters make the full 64, with the
    // bad one at position 0 or 63, and four more make 66 digits, or 33 bytes.
    const std::string digits62(62, 'a');
    for (const Case& c : std::initializer_list<Case>{
             {"abc", "hex decode error: Odd number of digits"},
             {"zz" + digits62, "hex decode error: Invalid character at position 0"},
             {"a" + std::string(62, 'b') + "g",
              "hex decode error: Invalid character at position 63"},
             {digits62, "invalid seed length: expected 32, got 31"},
             {digits62 + "0000", "invalid seed length: expected 32, got 33"},
         }) {
        plant("till-bad", c.secret);
        EXPECT_EQ(error_of(keys::terminal_public_key(store_, "till-bad")), c.error);
        EXPECT_EQ(error_of(keys::sign_entry_hash(store_, "till-bad", "ab")), c.error);
        EXPECT_TRUE(keys::has_terminal_key(store_, "till-bad").value());  // content not checked
        EXPECT_EQ(stored("till-bad"), c.secret);
    }
}

TEST_F(TerminalKeys, AnIdentifierWithANulCannotNameAnItem) {
    // The length is given because a plain literal would end at the NUL: 4 + 1 + 5 characters make
    // 10.
    const std::string id("till\0other", 10);
    EXPECT_EQ(error_of(keys::generate_terminal_key(store_, id)).rfind("keyring entry error: ", 0),
              0u);
    EXPECT_EQ(error_of(keys::terminal_public_key(store_, id)).rfind("keyring entry error: ", 0),
              0u);
    EXPECT_EQ(error_of(keys::delete_terminal_key(store_, id)).rfind("keyring entry error: ", 0),
              0u);
    EXPECT_FALSE(keys::has_terminal_key(store_, id).value());
    // No item may appear under the part before the NUL, where a C string would have been cut.
    EXPECT_EQ(stored("till"), "");
}

}  // namespace
