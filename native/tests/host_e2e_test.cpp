// The whole application under a private Xvfb, driven from inside its own pages.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/app_session.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tarvo::e2e;

class HostEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<PrivateXvfb>();
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
        display_ = xvfb_->display();
    }
    static void TearDownTestSuite() { xvfb_.reset(); }
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-e2e-XXXXXX";
        home_ = mkdtemp(pattern);
        fs::create_directories(home_ / "Downloads");
    }
    void TearDown() override { fs::remove_all(home_); }

    struct Run {
        json report;
        std::optional<int> exit_status;
    };

    Run run_application(const std::string& screenshot = {}) {
        Run run;
        run.exit_status = tarvo::e2e::run_application(TARVO_E2E_APP, TARVO_E2E_DRIVER, display_, home_, 60, [&](const std::string& line) {
            // Console lines come prefixed with their source position.
            if (const std::size_t at = line.find("E2E {"); at != std::string::npos) {
                run.report = json::parse(line.substr(at + 4), nullptr, false);
            } else if (line.ends_with("E2E-SHOT") && !screenshot.empty()) {
                const std::string command = "DISPLAY=" + display_ + " import -window root " + screenshot;
                EXPECT_EQ(std::system(command.c_str()), 0);
            }
        });
        return run;
    }

    static inline std::unique_ptr<PrivateXvfb> xvfb_;
    static inline std::string display_;
    fs::path home_;
};

TEST_F(HostEndToEnd, TheTillWindowBridgesDisplaysAndClosesEverythingWithIt) {
    const Run run = run_application(TARVO_E2E_SCREENSHOT);
    const json& r = run.report;
    ASSERT_TRUE(r.is_object()) << "no report from the page";
    ASSERT_FALSE(r.contains("failure")) << r.dump(2);

    // The page comes from the app scheme under the policy, with the bridge in place.
    EXPECT_EQ(r["protocol"], "app:");
    EXPECT_EQ(r["platform"], "linux");
    EXPECT_EQ(r["inHost"], true);
    EXPECT_TRUE(r["evalBlocked"]);
    EXPECT_NE(r["rendered"].get<std::string>().find("Tarvo"), std::string::npos);

    // Commands: the application's own, unknown names and the host's services.
    for (const json& answer : r["frontendReady"]) {
        EXPECT_EQ(answer, (json{{"ok", true}, {"value", nullptr}}));
    }
    EXPECT_FALSE(r["unknown"]["ok"]);
    EXPECT_NE(r["unknown"]["error"].get<std::string>().find("unknown command"), std::string::npos);
    EXPECT_EQ(r["version"]["value"], "1.114.0");
    ASSERT_EQ(r["monitors"].size(), 1U);
    EXPECT_EQ(r["monitors"][0]["size"], (json{{"width", 1600}, {"height", 1000}}));
    EXPECT_EQ(r["monitors"][0]["position"], (json{{"x", 0}, {"y", 0}}));
    EXPECT_EQ(r["monitors"][0]["scaleFactor"], 1);
    EXPECT_EQ(r["primary"], r["monitors"][0]);
    EXPECT_EQ(r["current"], r["monitors"][0]);
    EXPECT_NE(r["menu"]["error"].get<std::string>().find("unsupported on this platform"), std::string::npos);
    // The development deployment's release server does not exist: both update paths say so.
    for (const char* update : {"retryUpdate", "updateCheck"}) {
        EXPECT_FALSE(r[update]["ok"]) << update;
        EXPECT_NE(r[update]["error"].get<std::string>().find("UPDATE_CHECK_FAILED: the release server could not be reached"),
                  std::string::npos)
            << r[update];
    }

    // The display window: created, borderless and kept above, a second one refused.
    EXPECT_EQ(r["create"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(r["created"]["label"], "customer-display");
    EXPECT_EQ(r["windows"], (json{"main", "customer-display"}));
    EXPECT_EQ(r["displayDecorated"]["value"], false);
    EXPECT_EQ(r["displayAbove"]["value"], true);
    EXPECT_NE(r["duplicate"]["error"].get<std::string>().find("already exists"), std::string::npos);

    EXPECT_EQ(r["identifyAbove"], (json{{"identify-1", false}, {"identify-2", true}}));
    EXPECT_EQ(r["closedAlone"]["label"], "identify-1");
    EXPECT_EQ(r["windowsAfterClose"], (json{"main", "customer-display", "identify-2"}));

    // emit_to reaches that window only; its permissions are its own.
    const json& d = r["display"];
    EXPECT_EQ(d["hello"], (json{{"n", 1}}));
    EXPECT_FALSE(r["mainGotHello"]);
    for (const char* refused : {"version", "setSize", "emit"}) {
        EXPECT_FALSE(d[refused]["ok"]) << refused;
        EXPECT_NE(d[refused]["error"].get<std::string>().find("not allowed on window \"customer-display\""),
                  std::string::npos);
    }
    EXPECT_TRUE(d["locale"]["ok"]);
    EXPECT_EQ(d["lan"], (json{{"ok", false}, {"error", "LAN_NOT_MAIN_WINDOW"}}));

    // Main's close request waited for its page, which asked and stayed; an answer to a request
    // no longer waiting, or an unknown answer, is refused.
    const json& close = r["mainClose"];
    EXPECT_TRUE(close["id"].is_number_unsigned()) << close;
    EXPECT_EQ(close["asking"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(close["final"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(r["windowsAfterStay"], (json{"main", "customer-display", "identify-2"}));
    EXPECT_NE(r["staleAnswer"]["error"].get<std::string>().find("waits for an answer"), std::string::npos) << r["staleAnswer"];
    EXPECT_NE(r["badAnswer"]["error"].get<std::string>().find("asking, close or stay"), std::string::npos) << r["badAnswer"];

    // The display's page was told of its close request but could not answer: it closed anyway.
    EXPECT_EQ(r["displayCloseAsked"]["label"], "customer-display");
    EXPECT_TRUE(r["displayCloseAsked"]["id"].is_number_unsigned());
    EXPECT_EQ(r["displayGone"]["label"], "customer-display");
    EXPECT_EQ(r["reopened"]["label"], "customer-display");

    // Closing main (its page answering "close") closed the display window too, and the process
    // ended by itself.
    ASSERT_TRUE(run.exit_status.has_value()) << "the process did not end";
    EXPECT_EQ(*run.exit_status, 0);
}

TEST_F(HostEndToEnd, TheTillWindowComesBackWhereItWas) {
    const Run first = run_application();
    ASSERT_TRUE(first.report.is_object());
    EXPECT_EQ(first.report["initial"]["size"], (json{{"width", 1200}, {"height", 800}}));
    ASSERT_EQ(first.exit_status, 0);

    std::ifstream saved(home_ / "config" / "com.tarvo.caisse" / ".window-state.json");
    const json state = json::parse(saved, nullptr, false);
    ASSERT_TRUE(state.contains("main")) << state.dump();
    EXPECT_FALSE(state.contains("customer-display"));
    EXPECT_EQ(state["main"]["width"], 1000);

    const Run second = run_application();
    ASSERT_TRUE(second.report.is_object());
    EXPECT_EQ(second.report["initial"]["size"], (json{{"width", 1000}, {"height", 700}}));
    EXPECT_EQ(second.report["initial"]["position"], (json{{"x", 30}, {"y", 20}}));
}

}  // namespace
