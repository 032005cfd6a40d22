/*
 * Checks which embedded files the customer display may fetch over the local network, and with
 * which headers. A source is built from an in-memory catalog whose display-assets.json lists the
 * allowed paths, and requests are then served from that source. Path and entry rules are tested
 * directly, then through the built source together with the log lines it gives. The last test does
 * the same with the assets generated for the real interface.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context.h"
#include "lan_display/assets.h"
#include "lan_test_support.h"

namespace {

using namespace tarvo::lan;
using lan_test::display_files;
using lan_test::memory_catalog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The source together with the log lines written while it was built, so a test can check both.
struct Built {
    DisplayAssetSource source;
    std::vector<std::string> lines;
};

Built build(std::map<std::string, std::string> files) {
    Built built;
    built.source =
        build_asset_source(memory_catalog(std::move(files)),
                           [&](const std::string& line) { built.lines.push_back(line); });
    return built;
}

TEST(LanAssets, AssetPathRule) {
    // The limit is 256 bytes with the leading slash: 1 + 255 passes, 1 + 256 does not. "%" is
    // refused outright, so an encoded dot never needs decoding, and so are bytes outside printable
    // ASCII.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"/", true},
        {"/ecran", true},
        {"/assets/app-1.js", true},
        {"/" + std::string(255, 'a'), true},
        {"/" + std::string(256, 'a'), false},
        {"", false},
        {"assets/app.js", false},
        {"/a/../b", false},
        {"/a//b", false},
        {"/a%2e", false},
        {"/a\\b", false},
        {"/a?b", false},
        {"/a#b", false},
        {"/a b", false},
        {"/caf\xc3\xa9", false},
        {std::string("/a\x7f"), false},
    };
    for (const auto& [path, valid] : cases) {
        EXPECT_EQ(is_valid_asset_path(path), valid) << path;
    }
}

TEST(LanAssets, ServableEntryRuleAndCachePolicy) {
    EXPECT_TRUE(is_servable_manifest_entry("/customer-display.html"));
    // Stricter than the path rule: "/index.html" is a well-formed path, yet a manifest may not
    // list it.
    for (const char* refused :
         {"/", "/index.html", "/display-assets.json", "/assets/a.js.map", "/a/../b"}) {
        EXPECT_FALSE(is_servable_manifest_entry(refused)) << refused;
    }
    // Files under /assets/ may be cached for 31536000 seconds, or 365 days, without asking again.
    // The page is never stored, and the rest has to be revalidated before each use.
    EXPECT_EQ(cache_policy_for("/assets/a.js"), "public, max-age=31536000, immutable");
    EXPECT_EQ(cache_policy_for("/customer-display.html"), "no-store");
    EXPECT_EQ(cache_policy_for("/flags/fr.svg"), "no-cache");
    EXPECT_EQ(cache_policy_for("/fonts/inter.woff2"), "no-cache");
}

TEST(LanAssets, ServesOnlyListedEmbeddedFilesWithTheirLabels) {
    const Built built = build(display_files());
    // The source map in the manifest is refused; the valid entries are served.
    EXPECT_THAT(built.lines, ElementsAre("lan_display: 1 display-assets.json entries refused"));

    const Response page = serve_display_asset(built.source, "/customer-display.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html><title>display</title>");
    EXPECT_EQ(*page.find("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(*page.find("content-security-policy"), "default-src 'self'");
    EXPECT_EQ(*page.find("cache-control"), "no-store");

    const Response script = serve_display_asset(built.source, "/assets/display-abc.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(*script.find("cache-control"), "public, max-age=31536000, immutable");
    // Only the HTML page carries the content security policy.
    EXPECT_EQ(script.find("content-security-policy"), nullptr);
    EXPECT_EQ(*serve_display_asset(built.source, "/flags/fr.svg").find("cache-control"),
              "no-cache");

    // A refused, an unlisted and an unknown path all get the same 404, so the answer does not tell
    // which of them exist.
    for (const char* hidden : {"/index.html", "/display-assets.json", "/assets/display-abc.js.map",
                               "/assets/till-def.js", "/nothing.js"}) {
        EXPECT_EQ(serve_display_asset(built.source, hidden).status, 404) << hidden;
    }
}

TEST(LanAssets, CountsDuplicatesAndRuleFailuresAndSilentlyDropsWhatIsNotEmbedded) {
    auto files = display_files();
    // Of the four entries the first is kept, the second is a duplicate and the third breaks the
    // path rule, which makes 2 refused. The fourth is well formed but not embedded, so it is
    // dropped without being counted.
    files["/display-assets.json"] =
        R"(["/customer-display.html","/customer-display.html","/a/../b.js","/assets/gone.js"])";
    const Built built = build(files);
    EXPECT_THAT(built.lines, ElementsAre("lan_display: 2 display-assets.json entries refused"));
    ASSERT_TRUE(built.source.manifest.has_value());
    EXPECT_THAT(*built.source.manifest, ElementsAre("/customer-display.html"));
    EXPECT_EQ(serve_display_asset(built.source, "/assets/gone.js").status, 404);
}

TEST(LanAssets, ABrokenOrMissingManifestServesNothing) {
    // A JSON object, a list with one item that is not a string, and text that is not JSON. A wrong
    // type spoils the whole list, whereas a bad path only loses its own entry.
    for (const char* manifest : {R"({"files": ["/customer-display.html"]})",
                                 R"(["/customer-display.html", 3])", "not json"}) {
        auto files = display_files();
        files["/display-assets.json"] = manifest;
        const Built built = build(files);
        EXPECT_THAT(
            built.lines,
            ElementsAre(
                "lan_display: display-assets.json missing or unreadable; no asset is served"))
            << manifest;
        // Without a manifest, a path that could be listed answers 503; one that may never be
        // listed stays 404.
        EXPECT_EQ(serve_display_asset(built.source, "/customer-display.html").status, 503);
        EXPECT_EQ(serve_display_asset(built.source, "/index.html").status, 404);
    }
    auto files = display_files();
    files.erase("/display-assets.json");
    const Built missing = build(files);
    EXPECT_THAT(
        missing.lines,
        ElementsAre("lan_display: display-assets.json missing or unreadable; no asset is served"));
    EXPECT_FALSE(missing.source.manifest.has_value());
}

TEST(LanAssets, TheBuiltInterfaceListsTheDisplayPageAndItsModules) {
    auto context = tarvo::context::generate();
    ASSERT_TRUE(context.ok()) << context.error().message();
    std::vector<std::string> lines;
    const DisplayAssetSource source = build_asset_source(
        catalog_of(context->assets), [&](const std::string& line) { lines.push_back(line); });
    // No line at all means that the manifest was read and none of its entries was refused.
    EXPECT_THAT(lines, IsEmpty());
    ASSERT_TRUE(source.manifest.has_value());
    EXPECT_TRUE(source.manifest->contains("/customer-display.html"));
    const Response page = serve_display_asset(source, "/customer-display.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.find("content-security-policy"), nullptr);
    // Goes through the entries that were kept, so a module the page needs cannot be listed and
    // still fail to load.
    for (const std::string& path : *source.manifest) {
        EXPECT_EQ(serve_display_asset(source, path).status, 200) << path;
    }
    EXPECT_EQ(serve_display_asset(source, "/index.html").status, 404);
}

}  // namespace
