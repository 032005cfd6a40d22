// Display-free pieces of the host: listeners, window-state records, window options and the
// display-window rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/bridge_script.h"
#include "host/close_guard.h"
#include "host/display_window_level.h"
#include "host/event_hub.h"
#include "host/window_options.h"
#include "host/window_state.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::host::CloseGuard;
using tarvo::host::EventHub;

using Verdict = CloseGuard::Verdict;
using Answer = CloseGuard::Answer;

// Only messages that carry the window's own secret are calls; every frame of a page can post.
TEST(BridgeMessage, OnlyTheWindowsSecretMakesAMessageACall) {
    using Kind = tarvo::host::BridgeMessage::Kind;
    // Two draws give the cases below a foreign secret made the same way as the right one, so only
    // its content tells them apart.
    const std::string secret = tarvo::host::new_bridge_secret().value();
    const std::string other = tarvo::host::new_bridge_secret().value();
    // The near misses below are built around this length: `substr(0, 63)` is one character short
    // and `secret + "0"` one too long, so neither a matching prefix nor a longer string that
    // starts with the secret may pass.
    ASSERT_EQ(secret.size(), 64U);
    EXPECT_NE(secret, other);
    // Takes JSON rather than a string so that the same builder can also write a null secret.
    // Command and arguments stay well formed, which leaves the secret alone to decide the kind.
    const auto with = [](const nlohmann::json& secret_value) {
        return nlohmann::json{{"secret", secret_value}, {"command", "plugin:app|version"}, {"args", {{"a", 1}}}}.dump();
    };
    // Whatever fails to show the secret is Foreign, be it a valid command without one, a bare JSON
    // string or text that does not parse. Malformed is kept for messages that carry the right
    // secret but whose command is missing or not a string.
    const std::pair<std::string, Kind> cases[] = {
        {with(secret), Kind::Call},
        {with(other), Kind::Foreign},
        {with(secret.substr(0, 63)), Kind::Foreign},
        {with(secret + "0"), Kind::Foreign},
        {with(""), Kind::Foreign},
        {with(nullptr), Kind::Foreign},
        {R"({"command":"plugin:app|version"})", Kind::Foreign},
        {"\"plugin:app|version\"", Kind::Foreign},
        {"not json", Kind::Foreign},
        {nlohmann::json{{"secret", secret}}.dump(), Kind::Malformed},
        {nlohmann::json{{"secret", secret}, {"command", 3}}.dump(), Kind::Malformed},
    };
    for (const auto& [text, kind] : cases) {
        EXPECT_EQ(tarvo::host::read_bridge_message(text, secret).kind, kind) << text;
    }
    // The loop compares kinds only; this checks that an accepted message also hands over its
    // command and its arguments, the latter still as a JSON object.
    const tarvo::host::BridgeMessage call = tarvo::host::read_bridge_message(with(secret), secret);
    EXPECT_EQ(call.call.command, "plugin:app|version");
    EXPECT_EQ(call.call.args, (nlohmann::json{{"a", 1}}));
}

TEST(CloseGuard, AWindowWhosePageDoesNotListenClosesAtOnce) {
    CloseGuard guard;
    EXPECT_EQ(guard.request("main", false).verdict, Verdict::Close);
}

TEST(CloseGuard, ThePageDecidesOnceItSaysItIsAsking) {
    struct Case {
        Answer final_answer;
        Verdict verdict;
    };
    // A new guard for each final answer, so that nothing pending from the first round can affect
    // the second.
    for (const Case c : {Case{Answer::Close, Verdict::Close}, Case{Answer::Stay, Verdict::KeepOpen}}) {
        CloseGuard guard;
        const CloseGuard::Request request = guard.request("main", true);
        // Fatal, because the steps below need a request that is still waiting under this id.
        ASSERT_EQ(request.verdict, Verdict::KeepOpen);
        EXPECT_EQ(guard.answer("main", request.id, Answer::Asking), Verdict::KeepOpen);
        EXPECT_EQ(guard.expire("main", request.id), Verdict::Stale);  // acknowledged: the user takes their time
        // The timer's Stale above must leave the request in place, otherwise this answer would be
        // Stale too.
        EXPECT_EQ(guard.answer("main", request.id, c.final_answer), c.verdict);
        // Answered: a repeated answer and the timer no longer concern anything.
        EXPECT_EQ(guard.answer("main", request.id, Answer::Close), Verdict::Stale);
        EXPECT_EQ(guard.expire("main", request.id), Verdict::Stale);
    }
}

TEST(CloseGuard, APageThatNeverAnswersCannotKeepTheWindowOpen) {
    CloseGuard guard;
    const CloseGuard::Request silent = guard.request("main", true);
    // The timer closes the window only because no Asking came for this id; compare the
    // acknowledged request in the test above, where the same call gives Stale.
    EXPECT_EQ(guard.expire("main", silent.id), Verdict::Close);

    // Or the user asks a second time before the page acknowledged the first.
    guard.request("main", true);
    // The request just before is still unacknowledged, so this one is not made to wait in its
    // turn: it closes the window at once, without the timer.
    EXPECT_EQ(guard.request("main", true).verdict, Verdict::Close);

    // A page that acknowledged and then hung must acknowledge the next request again.
    const CloseGuard::Request first = guard.request("main", true);
    guard.answer("main", first.id, Answer::Asking);
    // The earlier request was acknowledged, so a new one does not close the window at once. It
    // replaces the old one under a new id and starts unacknowledged.
    const CloseGuard::Request again = guard.request("main", true);
    ASSERT_EQ(again.verdict, Verdict::KeepOpen);
    EXPECT_NE(again.id, first.id);
    // A late answer to the replaced request must not decide the new one, even though window and
    // answer are both valid.
    EXPECT_EQ(guard.answer("main", first.id, Answer::Close), Verdict::Stale);
    // Close rather than Stale shows that the earlier Asking does not carry over to the new
    // request.
    EXPECT_EQ(guard.expire("main", again.id), Verdict::Close);
}

TEST(CloseGuard, AnswersOnlyCountForTheirOwnWindowAndPage) {
    CloseGuard guard;
    const CloseGuard::Request main = guard.request("main", true);
    // The id is a waiting one but belongs to main: label and id must match together.
    EXPECT_EQ(guard.answer("customer-display", main.id, Answer::Close), Verdict::Stale);
    guard.forget("main");  // a new page was loaded
    EXPECT_EQ(guard.answer("main", main.id, Answer::Close), Verdict::Stale);
    // A timer started for the old page may still fire after the load, and must not close the
    // window under the new page.
    EXPECT_EQ(guard.expire("main", main.id), Verdict::Stale);

    EXPECT_EQ(CloseGuard::parse_answer("stay"), Answer::Stay);
    // Matching is case-sensitive, and an unknown word gives no answer rather than a default one.
    EXPECT_EQ(CloseGuard::parse_answer("Close"), std::nullopt);
}

TEST(EventHub, DeliversToListeningWindowsOnlyAndToTheTargetOnly) {
    EventHub hub;
    const auto main_a = hub.listen("main", "customer-display:lan-clients");
    const auto main_b = hub.listen("main", "customer-display:lan-clients");
    const auto display = hub.listen("customer-display", "customer-display:lan-clients");
    hub.listen("customer-display", "other");

    // Without a target every listening window gets one delivery, however many listeners it has:
    // main's two ids share the first entry, in the order they were registered. The listener for
    // "other" adds nothing.
    const auto all = hub.deliveries("customer-display:lan-clients");
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].window_label, "main");
    EXPECT_EQ(all[0].listeners, (std::vector<EventHub::ListenerId>{main_a, main_b}));
    EXPECT_EQ(all[1].listeners, (std::vector<EventHub::ListenerId>{display}));

    const std::string target = "customer-display";
    const auto targeted = hub.deliveries("customer-display:lan-clients", &target);
    ASSERT_EQ(targeted.size(), 1U);
    EXPECT_EQ(targeted[0].window_label, "customer-display");

    // The refusal must also leave the listener registered, which the successful call on the next
    // line confirms.
    EXPECT_FALSE(hub.unlisten("customer-display", main_a));  // another window's id
    EXPECT_TRUE(hub.unlisten("main", main_a));
    // Drops the window's listeners for every event without needing their ids; main's remaining
    // listener is untouched.
    hub.forget_window("customer-display");
    const auto after = hub.deliveries("customer-display:lan-clients");
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].listeners, (std::vector<EventHub::ListenerId>{main_b}));
}

class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-window-state-XXXXXX";
        // `mkdtemp` writes the generated name into the array it is given, so `pattern` has to be a
        // writable local and not a string literal. The path keeps its own copy.
        folder_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(WindowStateTest, KeepsTheTillWindowOnly) {
    // This subfolder does not exist yet, so the save below succeeds only if the store creates it.
    const tarvo::host::WindowStateStore store(folder_ / "com.tarvo.caisse");
    // Four different numbers and a mix of flags, so that swapped or dropped fields show up in the
    // comparison after loading.
    const tarvo::host::WindowState state{.x = 10, .y = 20, .width = 1000, .height = 700, .maximized = true,
                                         .visible = true, .decorated = false, .fullscreen = false};
    EXPECT_FALSE(store.load("main").has_value());
    ASSERT_TRUE(store.save("main", state));
    EXPECT_EQ(store.load("main"), state);
    EXPECT_EQ(store.file().filename(), ".window-state.json");

    // Any refusal must come from the label, since the same state was saved for main just above.
    EXPECT_FALSE(store.save("customer-display", state));
    EXPECT_FALSE(store.load("customer-display").has_value());
}

TEST_F(WindowStateTest, ABrokenFileIsNoRecordAndIsReplacedWhole) {
    const tarvo::host::WindowStateStore store(folder_);
    // In turn: text that does not parse, a document that is not an object, a record with fields
    // missing, and a complete record whose width of 0 is out of range.
    for (const char* broken : {"{not json", "[]", R"({"main": {"x": 1}})", R"({"main": {"x":0,"y":0,"width":0,"height":5,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"}) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before `load` reads it.
        std::ofstream(store.file()) << broken;
        EXPECT_FALSE(store.load("main").has_value()) << broken;
    }
    // The last broken text is still in the file here; saving must not depend on being able to read
    // what was there.
    ASSERT_TRUE(store.save("main", {.x = 1, .y = 2, .width = 3, .height = 4}));
    EXPECT_EQ(store.load("main")->width, 3);
}

TEST(DisplayWindowLevel, RaisesBorderlessDisplayAndIdentificationWindows) {
    namespace level = tarvo::host::display_window_level;
    struct Case {
        const char* label;
        bool display;
    };
    // "customer-display" must match exactly, while "identify-" is a prefix that counts even with
    // nothing after it. Both are case-sensitive.
    const Case cases[] = {
        {"customer-display", true}, {"identify-", true},          {"identify-0", true},
        {"identify-12", true},      {"identify", false},          {"Identify-1", false},
        {"IDENTIFY-1", false},      {"customer-display-2", false}, {"customer-displa", false},
        {"Customer-display", false}, {"main", false},             {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(level::is_display_window_label(c.label), c.display) << c.label;
        // Both conditions are needed: a display label and no decorations. A decorated
        // "customer-display" therefore stays at its normal level.
        EXPECT_EQ(level::should_raise(c.label, /*decorated=*/false), c.display) << c.label;
        EXPECT_FALSE(level::should_raise(c.label, /*decorated=*/true)) << c.label;
    }
    EXPECT_EQ(level::kDisplayWindowLevel, level::kStatusWindowLevel + 1);
    EXPECT_EQ(level::kDisplayWindowBehaviour, 337U);
}

TEST(WindowOptions, AcceptsApplicationPagesOnly) {
    const auto read = [](json options) { return tarvo::host::window_options_from_json(options); };
    // Braces of pairs that each start with a string become a JSON object. The query after the page
    // name is part of what must be accepted.
    const auto display = read({{"label", "customer-display"}, {"url", "customer-display.html?screen=2"},
                               {"x", 1920}, {"y", 0}, {"width", 800}, {"height", 480}, {"decorations", false},
                               {"skipTaskbar", true}, {"alwaysOnTop", true}, {"focus", false}});
    // Fatal, because the checks below dereference the result.
    ASSERT_TRUE(display.ok()) << display.error().message();
    EXPECT_EQ(display->x, 1920);
    EXPECT_FALSE(display->decorations);
    EXPECT_TRUE(display->skip_taskbar && display->always_on_top);
    EXPECT_FALSE(display->focus);

    // Each entry is refused for its own reason: a page address outside the application's pages, a
    // label with a space, empty or absent, or a width that is not a number or is zero.
    for (const json& refused : {json{{"label", "x"}, {"url", "https://evil.example/"}},
                                json{{"label", "x"}, {"url", "javascript:alert(1)"}},
                                json{{"label", "x"}, {"url", "/etc/passwd"}},
                                json{{"label", "x"}, {"url", "../secret.html"}},
                                json{{"label", "bad label"}, {"url", "customer-display.html"}},
                                json{{"label", ""}},
                                json{{"label", "x"}, {"width", "wide"}},
                                json{{"label", "x"}, {"width", 0}},
                                json{{"url", "customer-display.html"}}}) {
        EXPECT_FALSE(read(refused).ok()) << refused.dump();
    }
}

}  // namespace
