// The whole application under a private Xvfb, driven from inside its own pages.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "e2e/app_session.h"
#include "support/static_http_server.h"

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

    // `on_line` sees every other line the application prints, to act when the driver asks.
    Run run_application(const std::string& screenshot = {}, const std::string& driver = TARVO_E2E_DRIVER,
                        const std::function<void(const std::string&)>& on_line = {}) {
        Run run;
        run.exit_status = tarvo::e2e::run_application(TARVO_E2E_APP, driver, display_, home_, 60, [&](const std::string& line) {
            // Console lines come prefixed with their source position.
            if (const std::size_t at = line.find("E2E {"); at != std::string::npos) {
                run.report = json::parse(line.substr(at + 4), nullptr, false);
            } else if (line.ends_with("E2E-SHOT") && !screenshot.empty()) {
                const std::string command = "DISPLAY=" + display_ + " import -window root " + screenshot;
                EXPECT_EQ(std::system(command.c_str()), 0);
            } else if (on_line) {
                on_line(line);
            }
        }, more_args_);
        return run;
    }

    // A display case ran through, with its window open when `opened`.
    static void expect_display_report(const Run& run, bool opened) {
        ASSERT_TRUE(run.report.is_object()) << "no report from the page";
        ASSERT_FALSE(run.report.contains("failure")) << run.report.dump(2);
        if (opened) {
            ASSERT_TRUE(run.report["opened"]) << run.report.dump(2);
        }
    }

    // The display driver preceded by the case it plays.
    std::string display_driver(const json& scenario) const {
        return driver_with(TARVO_E2E_DISPLAY_DRIVER, "__DISPLAY_CASE__", scenario);
    }

    // A driver script preceded by `global` set to `value`.
    std::string driver_with(const char* driver_path, const char* global, const json& value) const {
        std::ifstream in(driver_path);
        const std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path file = home_ / fs::path(driver_path).filename();
        std::ofstream(file) << "window." << global << " = " << value.dump() << ";\n" << driver;
        return file.string();
    }

    static inline std::unique_ptr<PrivateXvfb> xvfb_;
    static inline std::string display_;
    fs::path home_;
    std::vector<std::string> more_args_;  // added to the application's command line
};

// Two monitors side by side: Xvfb offers one RandR output only, and GTK lists a monitor per
// output, so these tests run on TigerVNC's X server, which adds outputs when a viewer asks for a
// layout of several screens. The test asks for it itself, as a viewer over the server's socket.
struct Screen {
    std::uint16_t x, y, width, height;
};

bool send_all(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool receive_exactly(int fd, std::size_t count, std::string& out) {
    out.resize(count);
    for (std::size_t got = 0; got < count;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = recv(fd, out.data() + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xff)}; }
std::string be32(std::uint32_t v) { return be16(static_cast<std::uint16_t>(v >> 16)) + be16(static_cast<std::uint16_t>(v & 0xffff)); }

// RFB 3.8 without authentication: handshake, then SetDesktopSize with one entry per screen.
bool lay_out_screens(const std::string& socket_path, const std::vector<Screen>& screens) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::string in;
    ok = ok && receive_exactly(fd, 12, in) && in.starts_with("RFB ") && send_all(fd, "RFB 003.008\n");
    ok = ok && receive_exactly(fd, 1, in) && receive_exactly(fd, static_cast<unsigned char>(in[0]), in) &&
         in.find('\x01') != std::string::npos && send_all(fd, std::string(1, '\x01'));
    ok = ok && receive_exactly(fd, 4, in) && in == std::string(4, '\0');  // security result: accepted
    ok = ok && send_all(fd, std::string(1, '\x01')) && receive_exactly(fd, 24, in);  // shared; server init
    if (ok) {
        const std::uint32_t name_length = (static_cast<unsigned char>(in[20]) << 24) | (static_cast<unsigned char>(in[21]) << 16) |
                                          (static_cast<unsigned char>(in[22]) << 8) | static_cast<unsigned char>(in[23]);
        ok = receive_exactly(fd, name_length, in);
    }
    // The extended desktop size pseudo-encoding (-308), then the layout.
    std::uint16_t width = 0, height = 0;
    for (const Screen& s : screens) {
        width = std::max<std::uint16_t>(width, s.x + s.width);
        height = std::max<std::uint16_t>(height, s.y + s.height);
    }
    std::string layout = std::string{'\xfb', '\0'} + be16(width) + be16(height) +
                         std::string{static_cast<char>(screens.size()), '\0'};
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        layout += be32(static_cast<std::uint32_t>(i + 1)) + be16(s.x) + be16(s.y) + be16(s.width) + be16(s.height) + be32(0);
    }
    ok = ok && send_all(fd, std::string{'\x02', '\0'} + be16(1) + be32(static_cast<std::uint32_t>(-308))) && send_all(fd, layout);
    // The server answers with a desktop-size update once the layout is in place.
    ok = ok && send_all(fd, std::string{'\x03', '\0'} + be16(0) + be16(0) + be16(width) + be16(height)) &&
         receive_exactly(fd, 4, in);
    close(fd);
    return ok;
}

class TwoMonitorEndToEnd : public HostEndToEnd {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tarvo-vnc-XXXXXX";
        socket_folder_ = mkdtemp(pattern);
        xvfb_ = std::make_unique<PrivateXvfb>(std::vector<std::string>{
            "Xvnc", "-geometry", "1600x1000", "-depth", "24", "-SecurityTypes", "None", "-rfbport", "-1", "-rfbunixpath",
            viewer_socket(), "-nolisten", "tcp", "-noreset", "-Log", "*:stderr:0"});
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvnc did not start";
        display_ = xvfb_->display();
        ASSERT_TRUE(lay_out_screens(viewer_socket(), kTwoScreens));
    }
    static void TearDownTestSuite() {
        HostEndToEnd::TearDownTestSuite();
        fs::remove_all(socket_folder_);
    }
    static inline const std::vector<Screen> kTwoScreens = {{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
    static std::string viewer_socket() { return (socket_folder_ / "viewer.sock").string(); }
    static inline fs::path socket_folder_;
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
    // The LAN server's port, free again after a stop with the display window open, binds at once.
    const json& rebind = r["lanRebind"];
    ASSERT_TRUE(rebind["first"]["ok"]) << rebind;
    ASSERT_TRUE(rebind["again"]["ok"]) << rebind;
    EXPECT_EQ(rebind["again"]["value"]["port"], rebind["first"]["value"]["port"]) << rebind;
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
    // Nor may it use the terminal's keys or start an update.
    ASSERT_EQ(d["tillOnly"].size(), 6U) << d["tillOnly"];
    for (const auto& [command, answer] : d["tillOnly"].items()) {
        EXPECT_EQ(answer, (json{{"ok", false}, {"error", command + " not allowed on window \"customer-display\""}}));
    }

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

// Every frame of a page reaches the bridge's message handler; only the till's own page, in the
// top frame, gets through it. A framed page of another origin changes nothing and hears nothing.
TEST_F(HostEndToEnd, AFramedPageOfAnotherOriginGetsNothingThroughTheBridge) {
    std::ifstream page_file(TARVO_E2E_FRAMED_PAGE);
    const std::string page((std::istreambuf_iterator<char>(page_file)), std::istreambuf_iterator<char>());
    tarvo::test::StaticHttpServer server;
    server.route("/framed.html", {.status = 200, .body = page, .send_length = true, .delay_ms = 0});
    const std::string address = server.url("/framed.html");
    const std::string origin = address.substr(0, address.find('/', std::string("http://").size()));
    more_args_ = {"--frame", origin};

    int dropped_lines = 0;
    const Run run = run_application({}, driver_with(TARVO_E2E_FRAME_DRIVER, "__FRAME_CASE__", {{"page", address}, {"origin", origin}}),
                                    [&](const std::string& line) {
                                        if (line.find("dropped a bridge message") != std::string::npos) ++dropped_lines;
                                    });
    const json& r = run.report;
    ASSERT_TRUE(r.is_object()) << "no report from the page";
    ASSERT_FALSE(r.contains("failure")) << r.dump(2);
    const json& frame = r["frame"];
    ASSERT_TRUE(frame.is_object()) << frame;
    EXPECT_EQ(frame["hasHandler"], true);  // what makes the check needed
    EXPECT_EQ(frame["parentHost"], "unreadable");
    for (const auto& [name, outcome] : frame["attempts"].items()) {
        EXPECT_EQ(outcome, "no answer") << name;
    }
    EXPECT_FALSE(fs::exists(home_ / "Downloads" / "frame.txt"));
    EXPECT_EQ(r["heard"], 0);
    EXPECT_EQ(r["lan"]["value"]["running"], false) << r["lan"];
    EXPECT_EQ(dropped_lines, 1);  // told once, however many came

    // The till's own calls go through.
    EXPECT_EQ(r["version"], (json{{"ok", true}, {"value", "1.114.0"}}));
    EXPECT_TRUE(r["write"]["ok"]) << r["write"];
    EXPECT_TRUE(fs::exists(home_ / "Downloads" / "own.txt"));
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(HostEndToEnd, TheTillWindowComesBackWhereItWas) {
    const Run first = run_application({}, TARVO_E2E_WINDOW_STATE_DRIVER);
    ASSERT_TRUE(first.report.is_object());
    ASSERT_FALSE(first.report.contains("failure")) << first.report.dump(2);
    EXPECT_EQ(first.report["initial"]["size"], (json{{"width", 1200}, {"height", 800}}));
    ASSERT_EQ(first.exit_status, 0);

    std::ifstream saved(home_ / "config" / "com.tarvo.caisse" / ".window-state.json");
    const json state = json::parse(saved, nullptr, false);
    ASSERT_TRUE(state.contains("main")) << state.dump();
    EXPECT_FALSE(state.contains("customer-display"));
    EXPECT_EQ(state["main"]["width"], 1000);

    const Run second = run_application({}, TARVO_E2E_WINDOW_STATE_DRIVER);
    ASSERT_TRUE(second.report.is_object());
    EXPECT_EQ(second.report["initial"]["size"], (json{{"width", 1000}, {"height", 700}}));
    EXPECT_EQ(second.report["initial"]["position"], (json{{"x", 30}, {"y", 20}}));
}

// Xvfb has a single RandR output, so GTK lists one monitor there.
TEST_F(HostEndToEnd, TheWindowedCustomerDisplayOpensBesideTheTillWithoutTakingItsKeyboard) {
    const json scenario = {{"settings", {{"enabled", true}, {"placement", "window"}}},
                           {"expectWindow", true},
                           {"moveTo", {{"x", 120}, {"y", 60}}}};
    const Run run = run_application({}, display_driver(scenario));
    ASSERT_NO_FATAL_FAILURE(expect_display_report(run, true));
    const json& r = run.report;
    EXPECT_TRUE(r["tillFocusedFirst"]);

    // Decorated, not closable, 1024 by 768 centred on the one monitor (1600 by 1000).
    EXPECT_EQ(r["decorated"], true);
    EXPECT_EQ(r["closable"], false);
    EXPECT_EQ(r["above"], false);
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
    ASSERT_NO_FATAL_FAILURE(expect_display_report(run, false));
    const json& r = run.report;
    EXPECT_EQ(r["windows"], (json{"main"}));
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(TwoMonitorEndToEnd, TheCustomerDisplayCoversTheSecondMonitorWhileTheTillKeepsTheKeyboard) {
    const json scenario = {{"settings", {{"enabled", true}}}, {"expectWindow", true}};
    const Run run = run_application(TARVO_E2E_DISPLAY_SCREENSHOT, display_driver(scenario));
    ASSERT_NO_FATAL_FAILURE(expect_display_report(run, true));
    const json& r = run.report;
    EXPECT_TRUE(r["tillFocusedFirst"]);

    // Borderless over the whole of the second monitor, raised above the others.
    EXPECT_EQ(r["decorated"], false);
    EXPECT_EQ(r["above"], true);
    EXPECT_EQ(r["position"], (json{{"x", 1600}, {"y", 0}}));
    EXPECT_EQ(r["size"], (json{{"width", 1280}, {"height", 1024}}));
    EXPECT_EQ(r["tillFocused"], true);
    EXPECT_EQ(r["displayFocused"], false);
    EXPECT_EQ(r["windows"], (json{"main", "customer-display"}));
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(TwoMonitorEndToEnd, TheDisplayGoesWithItsMonitorAndComesBackWithIt) {
    const json scenario = {{"settings", {{"enabled", true}}}, {"expectWindow", true}, {"unplug", true}};
    const Run run = run_application({}, display_driver(scenario), [](const std::string& line) {
        if (line.ends_with("E2E-UNPLUG")) {
            EXPECT_TRUE(lay_out_screens(viewer_socket(), {kTwoScreens[0]}));
        } else if (line.ends_with("E2E-REPLUG")) {
            EXPECT_TRUE(lay_out_screens(viewer_socket(), kTwoScreens));
        }
    });
    ASSERT_NO_FATAL_FAILURE(expect_display_report(run, true));
    const json& r = run.report;
    EXPECT_EQ(r["closedWhenUnplugged"], true);
    EXPECT_EQ(r["backWhenReplugged"], true);
    EXPECT_EQ(r["positionAfterReplug"], (json{{"x", 1600}, {"y", 0}}));
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(TwoMonitorEndToEnd, TheWindowedDisplayOpensCentredOnTheSecondMonitorThenWhereItWasLeft) {
    const json settings = {{"enabled", true}, {"placement", "window"}};
    const Run first = run_application(
        {}, display_driver({{"settings", settings}, {"expectWindow", true}, {"moveTo", {{"x", 1700}, {"y", 100}}}}));
    ASSERT_NO_FATAL_FAILURE(expect_display_report(first, true));
    EXPECT_EQ(first.report["decorated"], true);
    EXPECT_EQ(first.report["position"], (json{{"x", 1728}, {"y", 128}}));
    EXPECT_EQ(first.report["size"], (json{{"width", 1024}, {"height", 768}}));
    EXPECT_EQ(first.report["tillFocused"], true);
    ASSERT_EQ(first.exit_status, 0);

    const Run second = run_application({}, display_driver({{"settings", settings}, {"expectWindow", true}}));
    ASSERT_NO_FATAL_FAILURE(expect_display_report(second, true));
    EXPECT_EQ(second.report["position"], (json{{"x", 1700}, {"y", 100}}));
}

}  // namespace
