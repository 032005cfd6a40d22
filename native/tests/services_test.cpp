#include "host/services.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/files.h"
#include "service_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::host::Answer;

std::string base64(std::string_view bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServicesTest : public tarvo::host::testing::HostServiceTest {
protected:
    void SetUp() override {
        HostServiceTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(root_ / "Downloads");
        fs::create_directories(root_ / "secret");
        fs::create_symlink(root_ / "secret", root_ / "Downloads" / "escape");
        env_.folders.downloads = root_ / "Downloads";
        env_.launch = [this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return true;
        };
        router_.emplace(context_->permissions);
        tarvo::host::register_fs_service(*router_, env_);
        tarvo::host::register_opener_service(*router_, env_);
        tarvo::host::register_shell_service(*router_, env_);
        tarvo::host::register_path_service(*router_, env_);
    }

    std::vector<std::vector<std::string>> launched_;
};

// A write that cannot go on (here a pipe nobody reads yet) holds the file service's own thread:
// the call returns at once, and the answer comes when the write is done.
TEST_F(ServicesTest, AStalledWriteDoesNotHoldTheCallingThread) {
    const fs::path pipe = root_ / "Downloads" / "stalled.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Should the call hold this thread after all, a reader turns up after two seconds, so that
    // the test fails rather than hangs.
    std::jthread rescue([&](std::stop_token stop) {
        for (int i = 0; i < 40 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (stop.stop_requested()) return;
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(fd);
    });
    router_->route(calls_.call("plugin:fs|write_file", {{"path", "stalled.pdf"}, {"baseDir", "download"}, {"data", base64("%PDF-1")}}));
    ASSERT_EQ(calls_.count(), 0U);
    EXPECT_EQ(read_all(pipe), "%PDF-1");  // opening it for reading lets the write through
    const Answer written = calls_.wait_for(++count_);
    EXPECT_TRUE(written.ok) << written.error;
}

TEST_F(ServicesTest, WriteFileCreatesNewFilesInsideDownloadsOnly) {
    const json receipt = {{"path", "receipt.pdf"}, {"baseDir", "download"}, {"data", base64("%PDF-1")}, {"createNew", true}};
    const Answer first = call("plugin:fs|write_file", receipt);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(read_all(root_ / "Downloads" / "receipt.pdf"), "%PDF-1");

    json again = receipt;
    again["data"] = base64("other");
    const Answer second = call("plugin:fs|write_file", again);
    EXPECT_FALSE(second.ok);
    EXPECT_NE(second.error.find("already exists"), std::string::npos);
    EXPECT_EQ(read_all(root_ / "Downloads" / "receipt.pdf"), "%PDF-1");  // never overwritten

    for (const json& outside : {json{{"path", (root_ / "secret" / "x").string()}},
                                json{{"path", "../secret/x"}, {"baseDir", "download"}},
                                json{{"path", "escape/x"}, {"baseDir", "download"}},
                                json{{"path", "relative.txt"}}}) {
        json args = outside;
        args["data"] = base64("x");
        const Answer refused = call("plugin:fs|write_file", args);
        EXPECT_FALSE(refused.ok) << outside.dump();
    }
    EXPECT_TRUE(fs::is_empty(root_ / "secret"));
    EXPECT_FALSE(call("plugin:fs|write_file", {{"path", "b.bin"}, {"baseDir", "download"}, {"data", "not base64!"}}).ok);
}

// A desktop set-up that names the home folder as Downloads opens nothing: the write is refused
// with the scope's error and lands nowhere.
TEST_F(ServicesTest, ADownloadsFolderThatIsTheHomeFolderTakesNoWrite) {
    env_.folders.home = root_;
    env_.folders.downloads = root_;
    router_.emplace(context_->permissions);
    tarvo::host::register_fs_service(*router_, env_);
    const Answer refused = call("plugin:fs|write_file", {{"path", ".profile"}, {"baseDir", "download"}, {"data", base64("x")}});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.starts_with("forbidden path: ")) << refused.error;
    EXPECT_FALSE(fs::exists(root_ / ".profile"));
}

// On a machine without a Downloads folder the first document makes it, as the desktop would.
TEST_F(ServicesTest, AMissingDownloadsFolderIsMadeByTheFirstWrite) {
    fs::remove_all(root_ / "Downloads");
    const Answer written = call("plugin:fs|write_file", {{"path", "ticket.pdf"}, {"baseDir", "download"}, {"data", base64("%PDF-1")}});
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(read_all(root_ / "Downloads" / "ticket.pdf"), "%PDF-1");
}

// The scope check resolves links; a folder on the way that is a link by the time of the write
// (swapped after the check) fails the write rather than leads it out.
TEST_F(ServicesTest, AWriteFollowsNoLinkOnItsWay) {
    for (const fs::path& through_link : {root_ / "Downloads" / "escape" / "x.pdf", root_ / "Downloads" / "escape"}) {
        const tarvo::host::Result<bool> written =
            tarvo::host::write_without_links(through_link, "x", tarvo::host::WriteMode::Replace);
        EXPECT_FALSE(written.ok()) << through_link;
    }
    EXPECT_TRUE(fs::is_empty(root_ / "secret"));
    EXPECT_TRUE(fs::is_symlink(root_ / "Downloads" / "escape"));
}

TEST_F(ServicesTest, ExistsAnswersInsideTheScopeAndRefusesOutside) {
    std::ofstream(root_ / "Downloads" / "a.csv") << "x";
    EXPECT_EQ(call("plugin:fs|exists", {{"path", "a.csv"}, {"baseDir", "download"}}).value, true);
    EXPECT_EQ(call("plugin:fs|exists", {{"path", "b.csv"}, {"baseDir", "download"}}).value, false);
    EXPECT_FALSE(call("plugin:fs|exists", {{"path", "/etc/passwd"}}).ok);
}

TEST_F(ServicesTest, TheOpenerHandsOnlyScopedTargetsToTheDesktop) {
    EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "mailto:shop@example.com"}}).ok);
    EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://example.com/a?b=c"}}).ok);
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "smb://host/share", "-e"}) {
        EXPECT_FALSE(call("plugin:opener|open_url", {{"url", refused}}).ok) << refused;
    }
    std::ofstream(root_ / "Downloads" / "r.pdf") << "x";
    EXPECT_TRUE(call("plugin:opener|open_path", {{"path", (root_ / "Downloads" / "r.pdf").string()}}).ok);
    EXPECT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"path", (root_ / "Downloads" / "r.pdf").string()}}).ok);
    EXPECT_FALSE(call("plugin:opener|open_path", {{"path", "/usr/bin/xterm"}}).ok);
    EXPECT_FALSE(call("plugin:shell|open", {{"path", "/usr/bin/xterm"}}).ok);
    EXPECT_TRUE(call("plugin:shell|open", {{"path", "tel:+33100000000"}}).ok);

    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", "mailto:shop@example.com"},
        {"xdg-open", "https://example.com/a?b=c"},
        {"xdg-open", (root_ / "Downloads" / "r.pdf").string()},
        {"xdg-open", (root_ / "Downloads").string()},
        {"xdg-open", "tel:+33100000000"},
    };
    EXPECT_EQ(launched_, expected);
}

TEST_F(ServicesTest, PathsResolveTheDownloadsFolderAndJoin) {
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", "download"}}).value, (root_ / "Downloads").string());
    EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", "nowhere"}}).ok);
    EXPECT_EQ(call("plugin:path|join", {{"paths", {"/a", "b", "c.pdf"}}}).value, "/a/b/c.pdf");
    EXPECT_FALSE(call("plugin:path|join", {{"paths", {"/a", 2}}}).ok);
}

}  // namespace
