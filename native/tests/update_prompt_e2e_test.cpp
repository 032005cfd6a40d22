// The update offer of the real interface, end to end: a packaged release installed in a folder
// of its own, started under a private Xvfb against the stand-in, whose release folder receives a
// newer release while a ticket holds a line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/app_session.h"
#include "support/packaged_releases.h"
#include "support/release_fixture.h"
#include "support/service.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::test::read_file;
using tarvo::test::sh;

constexpr const char* kInstalled = "1.114.1";
constexpr const char* kOffered = "1.115.0";
constexpr const char* kPassword = "update-e2e-demo";

class UpdatePromptEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        fs::create_directories(releases_);
        // The stand-in takes any free port and serves the release folder the test publishes in.
        standin_ = tarvo::testing::ServiceProcess(
            {"sh", "-c",
             "cd '" TARVO_SOURCE_DIR "/..' && exec env TARVO_STANDIN_PORT=0 TARVO_STANDIN_DATA='" + (root_.path() / "standin").string() +
                 "' TARVO_STANDIN_RELEASES='" + releases_.string() + "' TARVO_STANDIN_DEMO_PASSWORD=" + kPassword +
                 " TARVO_STANDIN_DEMO_PIN=2468 TARVO_STANDIN_DOCUMENT_PORT=0 TARVO_STANDIN_HASH_COST=1024 TARVO_STANDIN_TEST_ROUTES=1"
                 " node --import tsx standin/src/main.ts"},
            "", log_);
        // Node starts slowly on a busy machine: up to a minute.
        for (int i = 0; i < 600 && origin().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_FALSE(origin().empty()) << read_file(log_);

        packaged_.prepare(origin() + "/caisse/latest.json");
        for (const char* version : {kInstalled, kOffered}) {
            ASSERT_EQ(packaged_.package(version, packaged_.key()), 0) << "packaging " << version;
        }
        install_ = packaged_.install(kInstalled);
        // The notes the prompt sums up; published with the first release already.
        tarvo::testing::write_file(
            releases_ / "history.json",
            json{{"versions", json::array({{{"version", kOffered}, {"date", "2026-12-20"}, {"notes", "• 🧾 Tickets : réimprimés depuis la liste — à la caisse"}}})}}
                .dump());
    }

    std::string origin() const {
        static const std::regex listening("standin: listening on (http://[0-9.]+:[0-9]+)");
        std::smatch match;
        const std::string log = read_file(log_);
        return std::regex_search(log, match, listening) ? match[1].str() : std::string();
    }

    // The archive and its signature first, the manifest last, as the README tells a publisher;
    // then the service tells the connected tills to look.
    void publish_offered() const {
        const fs::path offered = packaged_.archive(kOffered);
        fs::copy_file(offered, releases_ / offered.filename());
        fs::copy_file(offered.string() + ".minisig", releases_ / (offered.filename().string() + ".minisig"));
        fs::copy_file(packaged_.folder(kOffered) / "latest.json", releases_ / "latest.json");
        sh("curl -sf -X POST " + origin() + "/testing/app-update");
    }

    std::vector<json> run_installed() {
        const fs::path driver = root_.path() / "driver.js";
        {
            std::ifstream in(TARVO_UPDATE_PROMPT_DRIVER);
            const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const json scenario = {{"from", kInstalled}, {"email", "owner@demo.tarvo.test"}, {"password", kPassword}, {"shop", "Cycles Démo"}};
            std::ofstream(driver) << "window.__UPDATE_CASE__ = " << scenario.dump() << ";\n" << body;
        }
        const fs::path home = root_.path() / "home";
        fs::create_directories(home);
        std::vector<json> reports;
        // Generous: sign-in, a deferred check of up to 30 s and a restart on a machine that may be loaded.
        exit_status_ = tarvo::e2e::run_application(
            (install_ / "tarvo").string(), driver.string(), xvfb_.display(), home, 180,
            [&](const std::string& line) {
                const std::size_t at = line.find("E2E {");
                if (at == std::string::npos) return;
                reports.push_back(json::parse(line.substr(at + 4), nullptr, false));
                if (reports.back().value("phase", "") == "selling") publish_offered();
            },
            {"--service", origin(), "--release", packaged_.deployment_file().string()});
        return reports;
    }

    tarvo::e2e::PrivateXvfb xvfb_;
    tarvo::testing::TempDir root_{"tarvo-update-prompt-e2e"};
    fs::path releases_ = root_.path() / "releases";
    fs::path log_ = root_.path() / "standin.log";
    tarvo::test::PackagedReleases packaged_{root_.path()};
    fs::path install_;
    tarvo::testing::ServiceProcess standin_;
    std::optional<int> exit_status_;
};

TEST_F(UpdatePromptEndToEnd, FoundDuringASaleItWaitsOnTheBadgeOpensOnAnEmptyTicketAndInstallsIntoTheNewVersion) {
    const std::vector<json> reports = run_installed();
    ASSERT_EQ(reports.size(), 5U) << json(reports).dump(2);
    EXPECT_EQ(reports[0]["phase"], "selling");
    EXPECT_EQ(reports[1], (json{{"phase", "badge"}, {"badge", "Mise à jour disponible"}, {"prompt", false}}));
    EXPECT_EQ(reports[2]["title"], "Mise à jour disponible");
    EXPECT_NE(reports[2]["digest"].get<std::string>().find("Voici ce qui change jusqu’à la 1.115."), std::string::npos) << reports[2].dump(2);
    EXPECT_NE(reports[2]["digest"].get<std::string>().find("Tickets"), std::string::npos) << reports[2].dump(2);
    EXPECT_EQ(reports[3]["phase"], "installing") << reports[3].dump(2);
    EXPECT_EQ(reports[4], (json{{"phase", "restarted"}, {"version", kOffered}}));
    EXPECT_EQ(exit_status_, 0);
    EXPECT_EQ(read_file(install_ / "VERSION"), kOffered);
}

}  // namespace
