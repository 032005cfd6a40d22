#include "context/context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "context/embedded.h"

namespace {

namespace fs = std::filesystem;
using tarvo::host::Context;
using ::testing::HasSubstr;

const Context& context() {
    static const Context instance = [] {
        auto created = tarvo::context::generate();
        if (!created.ok()) {
            throw std::runtime_error(created.error().message());
        }
        return std::move(created).value();
    }();
    return instance;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

constexpr std::string_view kPolicy =
    "default-src 'self'; "
    "connect-src 'self' http://localhost:3333 http://localhost:9000 https: "
    "wss://*.messenger.tarvo.test wss://relay-eu.messenger.tarvo.test "
    "wss://relay-us.messenger.tarvo.test wss://relay-au.messenger.tarvo.test "
    "wss://relay-ca.messenger.tarvo.test; "
    "img-src 'self' https: http://localhost:9000 data: blob:; "
    "frame-src 'self' https: http://localhost:3000; "
    "worker-src 'self' blob:; "
    "script-src 'self' 'unsafe-inline' https://widget.messenger.tarvo.test "
    "https://js.messenger.tarvo.test https://cdn.messenger.tarvo.test; "
    "style-src 'self' 'unsafe-inline'; "
    "style-src-elem 'self' 'unsafe-inline'; "
    "style-src-attr 'unsafe-inline'; "
    "font-src 'self' https://fonts.messenger.tarvo.test https://static.messenger.tarvo.test; "
    "media-src 'self' http://localhost:9000 https://documents.tarvo.test "
    "https://documents-staging.tarvo.test https://downloads.messenger.tarvo.test "
    "https://attachments.messenger.tarvo.test https://uploads.messenger.tarvo.test "
    "https://media.messenger.tarvo.test";

TEST(Context, IdentityAndWindow) {
    const Context& c = context();
    EXPECT_EQ(c.identity.product_name, "Tarvo");
    EXPECT_EQ(c.identity.identifier, "com.tarvo.caisse");
    EXPECT_EQ(c.identity.version, "1.114.0");
    EXPECT_EQ(c.identity.description, "Tarvo — Application de caisse NF525");
    ASSERT_EQ(c.windows.size(), 1U);
    EXPECT_EQ(c.windows[0].label, "main");
    EXPECT_EQ(c.windows[0].url, "index.html");
    EXPECT_EQ(c.windows[0].title, "Tarvo");
    EXPECT_EQ(c.windows[0].width, 1200);
    EXPECT_EQ(c.windows[0].height, 800);
    EXPECT_EQ(c.dev_url, "http://localhost:1420/");
}

TEST(Context, PolicyTextKeepsDirectiveOrder) {
    EXPECT_EQ(context().policy.text(), kPolicy);
}

TEST(Context, UpdaterSettingsComeFromTheDeployment) {
    const Context& c = context();
    ASSERT_EQ(c.updater.endpoints.size(), 1U);
    EXPECT_EQ(c.updater.endpoints[0], "http://localhost:3333/caisse/latest.json");
    EXPECT_FALSE(c.updater.pubkey.empty());
}

TEST(AssetTable, EveryBuiltFileRoundTrips) {
    const auto& table = context().assets.table();
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TARVO_DIST_DIR)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        const std::string path = "/" + fs::relative(entry.path(), TARVO_DIST_DIR).generic_string();
        const auto bytes = table.read(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_TRUE(*bytes == read_file(entry.path())) << path;
    }
    EXPECT_EQ(table.paths().size(), files);
}

TEST(AssetTable, NearMissesAreNotFound) {
    const auto& table = context().assets.table();
    std::string script;
    for (const std::string_view path : table.paths()) {
        if (path.starts_with("/assets/index-") && path.ends_with(".js")) {
            script = path;
        }
    }
    ASSERT_FALSE(script.empty());
    std::string other_hash = script;
    other_hash[std::string("/assets/index-").size()] ^= 1;
    for (const std::string& path : {other_hash, std::string("index.html"), std::string("/index.html/"),
                                    std::string("/INDEX.HTML"), std::string(""), std::string("/")}) {
        EXPECT_EQ(table.find(path), nullptr) << path;
        EXPECT_EQ(context().assets.answer(path).status, 404) << path;
    }
}

TEST(AssetProtocol, PagesCarryThePolicyWithScriptHashes) {
    const auto& assets = context().assets;
    const auto script_hashes = assets.table().script_hashes();
    ASSERT_FALSE(script_hashes.empty());

    for (const char* page : {"/index.html", "/customer-display.html"}) {
        const auto answer = assets.answer(page);
        ASSERT_EQ(answer.status, 200) << page;
        EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
        ASSERT_TRUE(answer.content_security_policy.has_value());
        const std::string& csp = *answer.content_security_policy;
        const std::size_t script_src = csp.find("; script-src ");
        const std::size_t next = csp.find(';', script_src + 2);
        const std::string directive = csp.substr(script_src + 2, next - script_src - 2);
        for (const std::string_view hash : script_hashes) {
            EXPECT_THAT(directive, HasSubstr(std::string(hash))) << page;
        }
        // Outside script-src the policy is the plain one.
        EXPECT_EQ(csp.substr(0, script_src), std::string(kPolicy).substr(0, script_src));
        EXPECT_EQ(csp.substr(next), std::string(kPolicy).substr(kPolicy.find("; style-src ")));
        const std::regex hash_form("'sha256-[A-Za-z0-9+/]{43}='");
        EXPECT_TRUE(std::regex_search(directive, hash_form));
    }
    EXPECT_EQ(assets.table().inline_script_hashes("/index.html").size(), 2U);  // the boot guard
    EXPECT_TRUE(assets.table().inline_script_hashes("/customer-display.html").empty());
    const std::string index_policy = *assets.answer("/index.html").content_security_policy;
    for (const std::string_view hash : assets.table().inline_script_hashes("/index.html")) {
        EXPECT_THAT(index_policy, HasSubstr(std::string(hash)));
    }
}

TEST(AssetProtocol, OtherFilesHaveTypeAndNoPolicy) {
    const auto& assets = context().assets;
    for (const std::string_view path : assets.table().paths()) {
        if (path.ends_with(".html")) {
            continue;
        }
        const auto answer = assets.answer(path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_FALSE(answer.content_security_policy.has_value()) << path;
        if (path.ends_with(".js")) {
            EXPECT_EQ(answer.content_type, "text/javascript; charset=utf-8");
        }
    }
    EXPECT_EQ(assets.answer("/display-assets.json").content_type, "application/json");
    EXPECT_EQ(assets.answer("/favicon.svg").content_type, "image/svg+xml");
}

TEST(Permissions, TableSizes) {
    const auto& permissions = context().permissions;
    EXPECT_EQ(permissions.allowed_count("main"), 130U);
    EXPECT_EQ(permissions.allowed_count("customer-display"), 10U);
    EXPECT_EQ(permissions.allowed_count("identify-1"), 0U);
    EXPECT_EQ(permissions.allowed_count("somebody-else"), 0U);
}

TEST(Permissions, WindowCases) {
    struct Case {
        const char* window;
        const char* command;
        bool allowed;
    };
    const auto& permissions = context().permissions;
    for (const Case& c : {
             Case{"customer-display", "plugin:window|set_size", false},
             Case{"customer-display", "plugin:event|emit", false},
             Case{"customer-display", "plugin:app|version", false},
             Case{"customer-display", "plugin:event|emit_to", true},
             Case{"customer-display", "plugin:os|locale", true},
             Case{"customer-display", "plugin:event|listen", true},
             Case{"identify-1", "plugin:os|locale", false},
             Case{"identify-1", "plugin:event|listen", false},
             Case{"main", "plugin:window|set_size", true},
             Case{"main", "plugin:app|version", true},
             Case{"main", "plugin:updater|download_and_install", true},
             Case{"main", "plugin:window|no_such_command", false},
             Case{"main", "plugin:app|version ", false},
             Case{"main", "print_raw", false},
             Case{"Main", "plugin:app|version", false},
         }) {
        EXPECT_EQ(permissions.allows(c.window, c.command), c.allowed) << c.window << " " << c.command;
    }
}

TEST(Scopes, HttpAndOpener) {
    const auto& scopes = context().scopes;
    EXPECT_TRUE(scopes.http.allows("https://documents.tarvo.test/a.pdf"));
    EXPECT_TRUE(scopes.http.allows("http://localhost:9000/bucket/a.pdf"));
    EXPECT_FALSE(scopes.http.allows("http://localhost:3333/health"));
    EXPECT_FALSE(scopes.http.allows("http://example.test/"));
    EXPECT_FALSE(scopes.http.allows("http://localhost:9000@example.test/"));
    EXPECT_FALSE(scopes.http.allows("file:///etc/passwd"));
    EXPECT_TRUE(scopes.opener.allows("mailto:shop@example.test"));
    EXPECT_TRUE(scopes.opener.allows("tel:+33100000000"));
    EXPECT_TRUE(scopes.opener.allows("http://example.test/"));
    EXPECT_FALSE(scopes.opener.allows("file:///etc/passwd"));
    EXPECT_FALSE(scopes.opener.allows("javascript:alert(1)"));
}

TEST(Context, MalformedConfigurationIsAnError) {
    const auto bad = Context::from_config("{\"identity\": {}}", tarvo::context::embedded_assets());
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, "CONTEXT_INVALID");

    const auto unknown_command = Context::from_config(
        R"({"identity":{"productName":"a","identifier":"b","version":"1","description":"d"},
            "windows":[],"build":{"devUrl":""},"security":{"csp":[]},
            "services":{"plugin:os":["arch"]},
            "permissions":[{"windows":"main","allow":{"plugin:os":["arch","nope"]}}],
            "scopes":{"fs":[],"http":[],"opener":[]},"updater":{"endpoints":[],"pubkey":""}})",
        tarvo::context::embedded_assets());
    ASSERT_FALSE(unknown_command.ok());
    EXPECT_THAT(unknown_command.error().detail, HasSubstr("nope"));
}

TEST(ContextThreadDeathTest, FailureEndsTheProcessWith101) {
    EXPECT_EXIT(
        {
            auto ignored = tarvo::context::create_on_own_thread(
                [] { return tarvo::host::Result<Context>(tarvo::host::Error{"CONTEXT_INVALID", "broken"}); });
            (void)ignored;
        },
        ::testing::ExitedWithCode(101), "failed to create the application context: CONTEXT_INVALID: broken");
}

TEST(ContextThread, RunsWithALargeStack) {
    std::size_t stack = 0;
    const Context created = tarvo::context::create_on_own_thread([&stack] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        return tarvo::context::generate();
    });
    EXPECT_EQ(created.identity.product_name, "Tarvo");
    EXPECT_GE(stack, 8U * 1024 * 1024);
}

}  // namespace
