// Packaged releases end to end: two versions packaged by the release script with a test key,
// the older installed from its archive into a folder of its own and started under a private
// Xvfb against a loopback release server that offers the newer one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/app_session.h"
#include "support/packaged_releases.h"
#include "support/release_fixture.h"
#include "support/static_http_server.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::test::read_file;
using tarvo::test::sh;

constexpr const char* kInstalled = "1.114.1";
constexpr const char* kOffered = "1.115.0";

// Every file of a folder with its bytes, to tell whether anything in it changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? read_file(entry.path()) : "";
    }
    return files;
}

class ReleaseEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<tarvo::e2e::PrivateXvfb>();
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    }
    static void TearDownTestSuite() { xvfb_.reset(); }

    void SetUp() override {
        char pattern[] = "/tmp/tarvo-release-e2e-XXXXXX";
        root_ = mkdtemp(pattern);
        // The development deployment with this test's release server and key.
        packaged_.emplace(root_);
        packaged_->prepare(server_.url("/caisse/latest.json"));
        for (const char* version : {kInstalled, kOffered}) {
            ASSERT_EQ(packaged_->package(version, packaged_->key()), 0) << "packaging " << version;
        }
        install_ = packaged_->install(kInstalled);
        offer(read_file(packaged_->archive(kOffered)));
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string archive_path() const { return "/caisse/" + packaged_->archive(kOffered).filename().string(); }

    // The release server offers the newer version's manifest, with `archive_bytes` at its address.
    void offer(std::string archive_bytes, int delay_ms = 0) {
        server_.route("/caisse/latest.json",
                      {.status = 200, .body = read_file(packaged_->folder(kOffered) / "latest.json"), .send_length = true, .delay_ms = 0});
        server_.route(archive_path(), {.status = 200, .body = std::move(archive_bytes), .send_length = true, .delay_ms = delay_ms});
    }

    struct Run {
        std::vector<json> reports;
        std::optional<int> exit_status;
        std::chrono::steady_clock::time_point last_report;
        std::chrono::steady_clock::time_point ended;
    };

    // Starts the installed executable on `path` and collects its reports until it ends (after
    // any restarts: the process keeps its id and output).
    Run run_installed(const std::string& path) {
        const fs::path driver = root_ / "driver.js";
        {
            std::ifstream in(TARVO_RELEASE_DRIVER);
            const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(driver) << "window.__RELEASE_CASE__ = "
                                  << json{{"path", path}, {"from", kInstalled}}.dump() << ";\n" << body;
        }
        const fs::path home = root_ / "home";
        fs::create_directories(home);
        Run run;
        // Generous: the watchdog alone waits 20 s before it repairs, on a machine that may be loaded.
        run.exit_status = tarvo::e2e::run_application(
            (install_ / "tarvo").string(), driver.string(), xvfb_->display(), home, 100,
            [&](const std::string& line) {
                if (const std::size_t at = line.find("E2E {"); at != std::string::npos) {
                    run.reports.push_back(json::parse(line.substr(at + 4), nullptr, false));
                    run.last_report = std::chrono::steady_clock::now();
                }
            },
            {"--release", packaged_->deployment_file().string()});
        run.ended = std::chrono::steady_clock::now();
        return run;
    }

    // Nothing but the install folder beside it: no staging folder, archive or old copy left.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(install_.parent_path())) {
            if (entry.path() != install_) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static inline std::unique_ptr<tarvo::e2e::PrivateXvfb> xvfb_;
    fs::path root_;
    std::optional<tarvo::test::PackagedReleases> packaged_;
    fs::path install_;
    tarvo::test::StaticHttpServer server_;
};

TEST_F(ReleaseEndToEnd, TheInterfacesUpdateInstallsAndTheRestartRunsTheNewVersion) {
    const Run run = run_installed("interface");
    ASSERT_EQ(run.reports.size(), 2U) << json(run.reports).dump(2);
    const json& installed = run.reports[0];
    EXPECT_EQ(installed["phase"], "installed");
    EXPECT_EQ(installed["version"], kInstalled);
    EXPECT_EQ(installed["offered"]["value"]["version"], kOffered) << installed.dump(2);
    EXPECT_EQ(installed["installed"], (json{{"ok", true}, {"value", nullptr}})) << installed.dump(2);
    EXPECT_EQ(installed["progress"], fs::file_size(packaged_->archive(kOffered)));
    EXPECT_EQ(run.reports[1], (json{{"phase", "restarted"}, {"version", kOffered}}));
    EXPECT_EQ(run.exit_status, 0);

    EXPECT_EQ(snapshot(install_), snapshot(packaged_->folder(kOffered) / "tarvo"));
    EXPECT_TRUE(leftovers().empty()) << json(leftovers()).dump();
}

TEST_F(ReleaseEndToEnd, TheWatchdogRepairsATillWhoseInterfaceNeverBooted) {
    const Run run = run_installed("watchdog");
    ASSERT_EQ(run.reports.size(), 2U) << json(run.reports).dump(2);
    EXPECT_EQ(run.reports[0], (json{{"phase", "waiting"}, {"version", kInstalled}}));
    EXPECT_EQ(run.reports[1], (json{{"phase", "restarted"}, {"version", kOffered}}));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(snapshot(install_), snapshot(packaged_->folder(kOffered) / "tarvo"));
    EXPECT_TRUE(leftovers().empty()) << json(leftovers()).dump();
}

TEST_F(ReleaseEndToEnd, ATamperedArchiveLeavesTheInstalledVersionRunningAndUntouched) {
    std::string bytes = read_file(packaged_->archive(kOffered));
    bytes[bytes.size() / 2] ^= 0x01;
    offer(bytes);
    const auto before = snapshot(install_);

    const Run run = run_installed("interface");
    ASSERT_EQ(run.reports.size(), 1U) << json(run.reports).dump(2);
    const json& report = run.reports[0];
    EXPECT_FALSE(report["installed"]["ok"]) << report.dump(2);
    EXPECT_NE(report["installed"]["error"].get<std::string>().find("UPDATE_SIGNATURE_INVALID"), std::string::npos)
        << report.dump(2);
    EXPECT_EQ(report["running"], kInstalled);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(snapshot(install_), before);
    EXPECT_TRUE(leftovers().empty()) << json(leftovers()).dump();
}

TEST_F(ReleaseEndToEnd, PackagingRefusesAKeyWhosePublicHalfTheDeploymentDoesNotName) {
    sh("minisign -G -W -p " + (root_ / "other.pub").string() + " -s " + (root_ / "other.key").string());
    fs::remove_all(packaged_->folder("1.116.0"));
    EXPECT_NE(packaged_->package("1.116.0", root_ / "other.key"), 0);
    EXPECT_FALSE(fs::exists(packaged_->folder("1.116.0") / "latest.json"));
}

TEST_F(ReleaseEndToEnd, ClosingTheTillDoesNotWaitForARunningDownload) {
    // The archive's answer would come long after any limit of the download itself.
    offer(read_file(packaged_->archive(kOffered)), /*delay_ms=*/600'000);
    const auto before = snapshot(install_);

    const Run run = run_installed("close-during-download");
    ASSERT_EQ(run.reports.size(), 1U) << json(run.reports).dump(2);
    EXPECT_EQ(run.reports[0], (json{{"phase", "closing"}, {"version", kInstalled}}));
    EXPECT_EQ(server_.hits(archive_path()), 1);
    EXPECT_EQ(run.exit_status, 0);
    // Well below the download's own stall limit (a minute), well above a slow machine's close.
    EXPECT_LT(run.ended - run.last_report, std::chrono::seconds(30));
    EXPECT_EQ(snapshot(install_), before);
}

}  // namespace
