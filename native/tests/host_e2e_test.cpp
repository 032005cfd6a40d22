// The whole application under a private Xvfb, driven from inside its own pages.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture,
            int extra_fd_to_3 = -1) {
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (capture) {
            dup2(pipe_fds[1], STDOUT_FILENO);
            dup2(pipe_fds[1], STDERR_FILENO);  // WebKit writes page console lines here
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        if (extra_fd_to_3 >= 0) dup2(extra_fd_to_3, 3);
        for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> raw;
        for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        _exit(127);
    }
    if (capture) close(pipe_fds[1]);
    return {pid, capture ? pipe_fds[0] : -1};
}

// Reads one line, waiting at most until `deadline`.
std::optional<std::string> read_line(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (const std::size_t end = buffer.find('\n'); end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Waits for a child for at most `seconds`; kills it when it does not end.
std::optional<int> wait_exit(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

class HostEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // -displayfd: Xvfb picks a free display number and writes it on that descriptor.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {}, false, fds[1]);
        close(fds[1]);
        std::string buffer;
        const auto number = read_line(fds[0], buffer, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        close(fds[0]);
        ASSERT_TRUE(number.has_value()) << "Xvfb did not start";
        display_ = ":" + *number;
    }
    static void TearDownTestSuite() {
        if (xvfb_.pid > 0) {
            kill(xvfb_.pid, SIGTERM);
            waitpid(xvfb_.pid, nullptr, 0);
        }
    }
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

    Run run_application(const std::string& screenshot = {}, const std::string& driver = TARVO_E2E_DRIVER) {
        // A private session bus: without one, each start would look for a bus through the X
        // server and find the one a previous start left there.
        Child app = spawn({"dbus-run-session", "--", TARVO_E2E_APP, driver},
                          {"DISPLAY=" + display_, "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                           "XDG_DATA_HOME=" + (home_ / "data").string(), "XDG_CACHE_HOME=" + (home_ / "cache").string(),
                           "WEBKIT_DISABLE_COMPOSITING_MODE=1", "NO_AT_BRIDGE=1"},
                          true);
        Run run;
        std::string buffer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (const std::optional<std::string> line = read_line(app.out, buffer, deadline)) {
            // Console lines come prefixed with their source position.
            if (const std::size_t at = line->find("E2E {"); at != std::string::npos) {
                run.report = json::parse(line->substr(at + 4), nullptr, false);
            } else if (line->ends_with("E2E-SHOT") && !screenshot.empty()) {
                const std::string command = "DISPLAY=" + display_ + " import -window root " + screenshot;
                EXPECT_EQ(std::system(command.c_str()), 0);
            }
        }
        close(app.out);
        run.exit_status = wait_exit(app.pid, 20);
        return run;
    }

    // The display driver preceded by the case it plays.
    std::string display_driver(const json& scenario) const {
        std::ifstream in(TARVO_E2E_DISPLAY_DRIVER);
        const std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path file = home_ / "display_driver.js";
        std::ofstream(file) << "window.__DISPLAY_CASE__ = " << scenario.dump() << ";\n" << driver;
        return file.string();
    }

    static inline Child xvfb_;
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

// This Xvfb has a single RandR output, so GTK lists one monitor (see the display tests below).
TEST_F(HostEndToEnd, TheWindowedCustomerDisplayOpensBesideTheTillWithoutTakingItsKeyboard) {
    const json scenario = {{"settings", {{"enabled", true}, {"placement", "window"}}}, {"expectWindow", true}};
    const Run run = run_application(TARVO_E2E_DISPLAY_SCREENSHOT, display_driver(scenario));
    const json& r = run.report;
    ASSERT_TRUE(r.is_object()) << "no report from the page";
    ASSERT_FALSE(r.contains("failure")) << r.dump(2);
    ASSERT_TRUE(r["opened"]) << r.dump(2);
    EXPECT_TRUE(r["tillFocusedFirst"]);

    // Decorated, not closable, 1024 by 768 centred on the one monitor (1600 by 1000).
    EXPECT_EQ(r["decorated"], true);
    EXPECT_EQ(r["closable"], false);
    EXPECT_EQ(r["position"], (json{{"x", 288}, {"y", 116}}));
    EXPECT_EQ(r["size"], (json{{"width", 1024}, {"height", 768}}));
    // Opening it left the keyboard with the till.
    EXPECT_EQ(r["tillFocused"], true);
    EXPECT_EQ(r["displayFocused"], false);
    EXPECT_EQ(r["savedGeometry"], (json{{"x", 120}, {"y", 60}, {"width", 1024}, {"height", 768}}));
    EXPECT_EQ(r["windows"], (json{"main", "customer-display"}));
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(HostEndToEnd, FullScreenOnTheTillsOnlyMonitorOpensNoDisplayWindow) {
    const json scenario = {{"settings", {{"enabled", true}, {"placement", "fullscreen"}}}, {"expectWindow", false}};
    const Run run = run_application({}, display_driver(scenario));
    const json& r = run.report;
    ASSERT_TRUE(r.is_object()) << "no report from the page";
    ASSERT_FALSE(r.contains("failure")) << r.dump(2);
    EXPECT_EQ(r["windows"], (json{"main"}));
    EXPECT_EQ(run.exit_status, 0);
}

}  // namespace
