#include "host/scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tarvo::host::FileScope;
using tarvo::host::ScopeFolders;
using tarvo::host::UrlScope;

class FileScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-scope-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "Downloads" / "receipts");
        fs::create_directories(root_ / "Downloads2");
        fs::create_directories(root_ / "secret");
        fs::create_symlink(root_ / "secret", root_ / "Downloads" / "escape");
        folders_.downloads = root_ / "Downloads";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    ScopeFolders folders_;
    FileScope scope_{{"$DOWNLOAD", "$DOWNLOAD/**"}};
};

TEST_F(FileScopeTest, DownloadsAndBelowOnly) {
    struct Case {
        fs::path path;
        bool allowed;
    };
    const fs::path d = folders_.downloads;
    for (const Case& c : {
             Case{d, true},
             Case{d / "ticket.pdf", true},
             Case{d / "receipts" / "new" / "z.pdf", true},
             Case{d / "receipts" / ".." / "a.csv", true},
             Case{d / ".." / "x", false},
             Case{d / "receipts" / ".." / ".." / "secret" / "x", false},
             Case{d / "escape" / "x", false},
             Case{d / "escape", false},
             Case{root_ / "Downloads2" / "x", false},
             Case{root_, false},
             Case{"Downloads/x", false},
             Case{"/etc/passwd", false},
         }) {
        EXPECT_EQ(scope_.allows(c.path, folders_), c.allowed) << c.path;
    }
}

// A Downloads folder that is the home folder, the root, or holds the configuration, data or
// cache folders would open them to the pages: it counts as no folder at all.
TEST_F(FileScopeTest, ADownloadsFolderHoldingTheUsersOwnFoldersAllowsNothing) {
    const fs::path home = root_ / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(root_ / "elsewhere" / "cache");
    fs::create_symlink(home, root_ / "home-link");
    ScopeFolders folders{.downloads = {}, .home = home, .kept_apart = {home / ".config", home / ".local" / "share", root_ / "elsewhere" / "cache"}};
    struct Case {
        fs::path downloads;
        bool allowed;
    };
    for (const Case& c : {
             Case{home / "Downloads", true},
             Case{root_ / "Downloads", true},
             Case{home, false},
             Case{root_ / "home-link", false},
             Case{"/", false},
             Case{root_, false},
             Case{home / ".config", false},
             Case{home / ".local", false},
             Case{root_ / "elsewhere", false},
         }) {
        folders.downloads = c.downloads;
        EXPECT_EQ(scope_.allows(c.downloads / "ticket.pdf", folders), c.allowed) << c.downloads;
    }
}

TEST_F(FileScopeTest, NoFolderKnownRefusesEverything) {
    EXPECT_FALSE(scope_.allows(folders_.downloads / "a", ScopeFolders{}));
}

TEST_F(FileScopeTest, FolderItselfOnlyWithoutSubtreePattern) {
    const FileScope folder_only{{"$DOWNLOAD"}};
    EXPECT_TRUE(folder_only.allows(folders_.downloads, folders_));
    EXPECT_FALSE(folder_only.allows(folders_.downloads / "a", folders_));
}

TEST(UrlScope, Patterns) {
    const UrlScope http{{"https://*", "http://localhost:9000"}};
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {
             Case{"https://a.test/x?y#z", true},
             Case{"HTTPS://A.TEST", true},
             Case{"https:no-authority", false},
             Case{"http://localhost:9000", true},
             Case{"http://LOCALHOST:9000/docs/a.pdf", true},
             Case{"http://localhost:9001/", false},
             Case{"http://localhost/", false},
             Case{"http://127.0.0.1:9000/", false},
             Case{"http://user@localhost:9000/", true},
             Case{"http://localhost:9000@evil.test/", false},
             Case{"http://evil.test/?http://localhost:9000", false},
             Case{"http://localhost:9000 /", false},
             Case{"http://localhost:99999/", false},
             Case{"ftp://localhost:9000/", false},
             Case{"", false},
         }) {
        EXPECT_EQ(http.allows(c.url), c.allowed) << c.url;
    }
}

TEST(ParseUrl, Authorities) {
    const auto v6 = tarvo::host::parse_url("http://[::1]:3333/x");
    ASSERT_TRUE(v6.has_value());
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->port, 3333);
    EXPECT_FALSE(tarvo::host::parse_url("http://[::1/").has_value());
    EXPECT_FALSE(tarvo::host::parse_url("1http://a/").has_value());
    const auto mail = tarvo::host::parse_url("mailto:a@b.test");
    ASSERT_TRUE(mail.has_value());
    EXPECT_FALSE(mail->has_authority);
}

}  // namespace
