#include "boot_watchdog.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "frontend_ready.h"
#include "support/release_fixture.h"
#include "support/static_http_server.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvo;
using host::updater::this_platform_target;
using test::base64;
using test::read_file;
using test::sh;
using test::write_application;

// A release server offering one version, an installed 1.114.0, and a restart that is counted.
class RepairUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-watchdog-XXXXXX";
        root_ = mkdtemp(pattern);
        sh("minisign -G -W -p " + (root_ / "key.pub").string() + " -s " + (root_ / "key.sec").string());
        install_ = root_ / "opt" / "tarvo";
        write_application(install_, "1.114.0");
        environment_ = boot::UpdateEnvironment{
            .config = {.endpoints = {server_.url("/caisse/latest.json")},
                       .pubkey = base64(read_file(root_ / "key.pub")),
                       .current_version = "1.114.0",
                       .target = this_platform_target(),
                       .install_dir = install_,
                       .executable_name = "tarvo"},
            .steps = &steps_,
            .restart = [this] { ++restarts_; },
        };
    }
    void TearDown() override { fs::remove_all(root_); }

    void offer(const std::string& version, int manifest_delay_ms = 0) {
        const fs::path build = root_ / ("build-" + version);
        write_application(build, version);
        const fs::path archive = root_ / ("tarvo-" + version + ".tar.gz");
        sh("tar -czf " + archive.string() + " -C " + build.string() + " .");
        sh("minisign -S -s " + (root_ / "key.sec").string() + " -m " + archive.string());
        server_.route("/tarvo.tar.gz", {.status = 200, .body = read_file(archive), .send_length = true, .delay_ms = 0});
        const nlohmann::json manifest = {
            {"version", version},
            {"platforms",
             {{this_platform_target(),
               {{"url", server_.url("/tarvo.tar.gz")}, {"signature", base64(read_file(archive.string() + ".minisig"))}}}}}};
        server_.route("/caisse/latest.json",
                      {.status = 200, .body = manifest.dump(), .send_length = true, .delay_ms = manifest_delay_ms});
    }

    [[nodiscard]] std::string installed() const { return read_file(install_ / "VERSION"); }

    fs::path root_;
    fs::path install_;
    test::StaticHttpServer server_;
    host::updater::InstallSteps steps_;
    int restarts_ = 0;
    boot::UpdateEnvironment environment_;
};

TEST_F(RepairUpdate, SameVersionAnswersFalse) {
    offer("1.114.0");
    const auto result = boot::run_update(environment_);
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_FALSE(*result);
    EXPECT_EQ(restarts_, 0);
}

TEST_F(RepairUpdate, OlderVersionIsInstalledThenRestarts) {
    offer("1.113.0");
    const auto result = boot::run_update(environment_);
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_EQ(installed(), "1.113.0");
    EXPECT_EQ(restarts_, 1);
}

TEST_F(RepairUpdate, FailureAnswersTheUpdatersMessageAndAllowsARetry) {
    server_.route("/caisse/latest.json", {.status = 500, .body = "", .send_length = true, .delay_ms = 0});
    const auto failed = boot::run_update(environment_);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "UPDATE_CHECK_FAILED: the release server answered status 500");
    offer("1.114.0");
    EXPECT_TRUE(boot::run_update(environment_).ok());
}

TEST_F(RepairUpdate, ASecondRunWhileOneIsInProgressIsRefused) {
    offer("1.114.0", /*manifest_delay_ms=*/400);
    auto first = std::async(std::launch::async, [this] { return boot::run_update(environment_); });
    while (server_.hits("/caisse/latest.json") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto second = boot::run_update(environment_);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message(), "UPDATE_ALREADY_RUNNING");
    const auto first_result = first.get();
    ASSERT_TRUE(first_result.ok());
    EXPECT_FALSE(*first_result);
    EXPECT_EQ(server_.hits("/caisse/latest.json"), 1);
}

TEST_F(RepairUpdate, WatchdogStaysQuietWhenTheInterfaceBootedInTime) {
    offer("1.113.0");
    std::vector<std::chrono::seconds> waits;
    boot::boot_watchdog_thread(environment_, [&](std::chrono::seconds wait) {
        waits.push_back(wait);
        boot::mark_frontend_ready();  // the interface reports at 19 s, inside the wait
    });
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>{std::chrono::seconds(20)});
    EXPECT_EQ(server_.hits("/caisse/latest.json"), 0);
    EXPECT_EQ(installed(), "1.114.0");
}

TEST_F(RepairUpdate, WatchdogRepairsWhenTheInterfaceNeverBooted) {
    offer("1.113.0");
    boot::boot_watchdog_thread(environment_, [](std::chrono::seconds) {});
    EXPECT_EQ(server_.hits("/caisse/latest.json"), 1);
    EXPECT_EQ(installed(), "1.113.0");
    EXPECT_EQ(restarts_, 1);
}

}  // namespace
