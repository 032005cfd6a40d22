#include "boot_watchdog.h"
#include "dispatch.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <mutex>
#include <stdexcept>

#include "frontend_ready.h"
#include "lan_display/lan_display.h"
#include "runtime.h"

namespace {

using nlohmann::json;
using tarvo::CallContext;
using tarvo::CommandResult;
using tarvo::Runs;
using tarvo::host::Answer;
using tarvo::host::InvokeMessage;
using tarvo::host::Responder;

// Collects the answers of calls, from any thread.
class Answers {
public:
    Responder responder() {
        return Responder([this](Answer answer) {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
            changed_.notify_all();
        });
    }
    std::vector<Answer> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answers_.size() >= count; });
        return answers_;
    }
    std::vector<Answer> now() {
        std::lock_guard lock(mutex_);
        return answers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

struct PrintTarget {
    std::string kind;
};
void from_json(const json& j, PrintTarget& target) {
    target.kind = j.at("kind").get<std::string>();
}

// A type decoded the way the command modules decode theirs.
struct Copies {
    int count = 0;
};
tarvo::host::Result<Copies> decode_copies(const json& value) {
    if (!value.is_number_integer() || value.get<int>() < 1) {
        return tarvo::host::Error{"ARGUMENT_INVALID", "expected a positive count"};
    }
    return Copies{value.get<int>()};
}

}  // namespace

template <>
struct tarvo::ArgDecoder<Copies> {
    static constexpr auto decode = &decode_copies;
};

namespace {

std::atomic<int> bodies_run{0};

CommandResult print_raw_body(const CallContext&, PrintTarget, std::vector<std::uint8_t>) {
    ++bodies_run;
    return nlohmann::ordered_json(nullptr);
}
CommandResult has_key_body(const CallContext&, std::string) {
    ++bodies_run;
    return nlohmann::ordered_json(false);
}
CommandResult start_body(const CallContext&, std::string secret, std::optional<int> port) {
    ++bodies_run;
    return nlohmann::ordered_json{{"secret", secret}, {"port", port.value_or(47815)}};
}
CommandResult throwing_body(const CallContext&) {
    ++bodies_run;
    throw std::runtime_error("worker died");
}
CommandResult copies_body(const CallContext&, Copies copies) {
    return tarvo::as_command_result(tarvo::host::Result<int>(copies.count * 2));
}
CommandResult window_body(const CallContext& context) {
    return nlohmann::ordered_json(context.window_label);
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { bodies_run = 0; }

    InvokeMessage message(std::string command, json args, std::string window = "main") {
        return {std::move(command), std::move(args), std::move(window), answers_.responder()};
    }
    CallContext context(std::string window = "main") {
        return {.window_label = std::move(window), .runtime = &runtime_, .events = nullptr, .state = &state_};
    }
    bool dispatch(const tarvo::CommandTable& table, std::string command, json args,
                  std::string window = "main") {
        InvokeMessage m = message(std::move(command), std::move(args), window);
        return table.dispatch(m, context(window));
    }

    tarvo::Runtime runtime_{2, 2};
    tarvo::host::ManagedState state_;
    Answers answers_;
    const tarvo::CommandTable table_{{
        tarvo::command<PrintTarget, std::vector<std::uint8_t>>("print_raw", Runs::BlockingTask,
                                                               {"target", "bytes"}, &print_raw_body),
        tarvo::command<std::string>("has_terminal_key", Runs::Inline, {"terminalId"}, &has_key_body),
        tarvo::main_window_only(tarvo::command<std::string, std::optional<int>>(
            "lan_display_start", Runs::Task, {"secret", "port"}, &start_body)),
        tarvo::on_failure(tarvo::command("retry_update_now", Runs::Task, {}, &throwing_body),
                          "UPDATE_FAILED"),
        tarvo::command("whoami", Runs::Inline, {}, &window_body),
        tarvo::command<Copies>("copies", Runs::Inline, {"copies"}, &copies_body),
    }};
};

TEST_F(DispatchTest, FrontendReadyAnswersNullEveryTimeWhateverItsArguments) {
    for (const json& args : {json::object(), json{{"unexpected", 1}}, json(nullptr)}) {
        InvokeMessage m = message("frontend_ready", args);
        ASSERT_TRUE(tarvo::dispatch_command(m, context()));
    }
    const std::vector<Answer> answers = answers_.now();
    ASSERT_EQ(answers.size(), 3U);
    for (const Answer& answer : answers) {
        EXPECT_TRUE(answer.ok);
        EXPECT_TRUE(answer.value.is_null());
    }
    EXPECT_TRUE(tarvo::boot::frontend_ready());
}

TEST_F(DispatchTest, OnlyExactNamesAreHandled) {
    for (const char* name : {"FRONTEND_READY", "frontend_ready ", "frontend_", "frontend_readyy", "",
                             "plugin:app|version",
                             "print_raw ", "Print_raw", "lan_display", "retry_update_now "}) {
        InvokeMessage m = message(name, json::object());
        EXPECT_FALSE(tarvo::dispatch_command(m, context())) << name;
        EXPECT_FALSE(m.responder.answered()) << name;
    }
}

TEST_F(DispatchTest, RetryUpdateNowAnswersTheUpdatersMessage) {
    auto repair = std::make_shared<tarvo::boot::UpdateEnvironment>();
    repair->config = {.endpoints = {"http://127.0.0.1:1/caisse/latest.json"},
                      .pubkey = "",
                      .current_version = "1.114.0",
                      .target = "linux-x86_64",
                      .install_dir = "/nonexistent",
                      .executable_name = "tarvo"};
    state_.manage(repair);
    InvokeMessage m = message("retry_update_now", json::object());
    ASSERT_TRUE(tarvo::dispatch_command(m, context()));
    const std::vector<Answer> answers = answers_.wait_for(1);
    ASSERT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].error, "UPDATE_PUBKEY_INVALID: a minisign public key has a comment line and a key line");
}

TEST_F(DispatchTest, TheApplicationsCommandsDecodeBeforeTheyRun) {
    // Each fails in decoding, so nothing is printed, stored or started.
    const std::pair<const char*, json> calls[] = {
        {"print_raw", {{"bytes", {27, 64}}}},
        {"print_raw", {{"target", {{"kind", "network"}, {"host", "127.0.0.1"}, {"port", 9100}}}, {"bytes", {256}}}},
        {"has_terminal_key", json::object()},
        {"sign_entry_hash", {{"terminalId", "t1"}}},
        {"lan_display_start", {{"secret", "s"}, {"port", 70000}}},
        {"lan_display_broadcast", {{"frame", 5}}},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        InvokeMessage m = message(calls[i].first, calls[i].second);
        ASSERT_TRUE(tarvo::dispatch_command(m, context()));
        const Answer answer = answers_.wait_for(i + 1).at(i);
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.error.starts_with("invalid args `")) << answer.error;
        EXPECT_NE(answer.error.find(std::string("command `") + calls[i].first + "`"), std::string::npos) << answer.error;
    }
}

// A display window's page reaches none of the till's printers, keys, updater or LAN server. The
// LAN commands answer their own code before reading arguments, broken ones included.
TEST_F(DispatchTest, ADisplayWindowIsRefusedTheTillsCommandsBeforeItsArgumentsAreRead) {
    const std::string refused = "not allowed on window \"customer-display\"";
    const std::pair<const char*, json> calls[] = {
        {"print_raw", json::object()},
        {"list_system_printers", json::object()},
        {"retry_update_now", json::object()},
        {"generate_terminal_key", {{"terminalId", "t1"}}},
        {"terminal_public_key", {{"terminalId", "t1"}}},
        {"has_terminal_key", {{"terminalId", "t1"}}},
        {"delete_terminal_key", {{"terminalId", "t1"}}},
        {"sign_entry_hash", {{"terminalId", "t1"}, {"entryHashHex", "ab"}}},
        {"lan_display_start", {{"secret", 5}, {"port", "x"}}},
        {"lan_display_stop", json::object()},
        {"lan_display_status", json::object()},
        {"lan_display_broadcast", json::object()},
        {"lan_display_open_pairing", json::object()},
        {"lan_display_close_pairing", json::object()},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        const std::string command = calls[i].first;
        InvokeMessage m = message(command, calls[i].second, "customer-display");
        ASSERT_TRUE(tarvo::dispatch_command(m, context("customer-display")));
        const Answer answer = answers_.wait_for(i + 1).at(i);
        EXPECT_FALSE(answer.ok) << command;
        EXPECT_EQ(answer.error, command.starts_with("lan_") ? "LAN_NOT_MAIN_WINDOW" : command + " " + refused);
    }
}

// A keyring that never answers (here a session bus that accepts and stays silent) keeps a
// worker waiting, not the thread that delivered the call.
TEST_F(DispatchTest, ASilentKeyringDoesNotHoldTheCallingThread) {
    char pattern[] = "/tmp/tarvo-bus-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::string bus = (folder / "bus").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, bus.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);

    // The bus goes away when the test has looked, or after two seconds should the call hold the
    // test's own thread: the keyring call then fails, and has_terminal_key answers false.
    std::atomic<bool> looked{false};
    std::thread silence_ends([&] {
        for (int i = 0; i < 40 && !looked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        std::filesystem::remove_all(folder);
    });
    InvokeMessage m = message("has_terminal_key", {{"terminalId", "t1"}});
    ASSERT_TRUE(tarvo::dispatch_command(m, context()));
    const std::size_t answered_at_once = answers_.now().size();
    looked = true;
    silence_ends.join();
    EXPECT_EQ(answered_at_once, 0U);
    const Answer answer = answers_.wait_for(1).at(0);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, false);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(DispatchTest, TheLanStatusKeepsItsKeyOrderThroughTheDispatcher) {
    state_.manage(std::make_shared<tarvo::lan::LanDisplay>(tarvo::lan::AssetCatalog{}));
    InvokeMessage m = message("lan_display_status", json::object());
    ASSERT_TRUE(tarvo::dispatch_command(m, context()));
    const Answer answer = answers_.wait_for(1).at(0);
    ASSERT_TRUE(answer.ok) << answer.error;
    std::vector<std::string> keys;
    for (const auto& item : answer.value.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"running", "port", "ip", "ipIsPrivate", "clients", "pairing"}));
    EXPECT_TRUE(answer.value.dump().starts_with(R"({"running":false,"port":null,)")) << answer.value.dump();
}

TEST_F(DispatchTest, AMissingOrMistypedArgumentRunsNothingAndNamesKeyAndCommand) {
    struct Case {
        const char* command;
        json args;
        const char* key;
    };
    const Case cases[] = {
        {"print_raw", {{"bytes", {1, 2}}}, "`target`"},
        {"print_raw", {{"target", {{"kind", "usb"}}}, {"bytes", "abc"}}, "`bytes`"},
        {"print_raw", {{"target", {{"kind", "usb"}}}, {"bytes", {1, 300}}}, "`bytes`"},
        {"print_raw", {{"target", {{"kind", "usb"}}}, {"bytes", {1, -1}}}, "`bytes`"},
        {"print_raw", {{"target", {{"kind", "usb"}}}, {"bytes", {1.5}}}, "`bytes`"},
        {"print_raw", {{"target", 3}, {"bytes", {1}}}, "`target`"},
        {"has_terminal_key", json::object(), "`terminalId`"},
        {"has_terminal_key", {{"terminalId", 7}}, "`terminalId`"},
        {"lan_display_start", {{"secret", "s"}, {"port", "x"}}, "`port`"},
        {"lan_display_start", {{"port", 1}}, "`secret`"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(dispatch(table_, cases[i].command, cases[i].args));
        const Answer answer = answers_.wait_for(i + 1).at(i);
        EXPECT_FALSE(answer.ok) << i;
        EXPECT_NE(answer.error.find(cases[i].key), std::string::npos) << answer.error;
        EXPECT_NE(answer.error.find(cases[i].command), std::string::npos) << answer.error;
    }
    EXPECT_EQ(bodies_run, 0);
}

TEST_F(DispatchTest, OptionalArgumentsMayBeAbsentOrNull) {
    ASSERT_TRUE(dispatch(table_, "lan_display_start", {{"secret", "s"}}));
    ASSERT_TRUE(dispatch(table_, "lan_display_start", {{"secret", "s"}, {"port", nullptr}}));
    ASSERT_TRUE(dispatch(table_, "lan_display_start", {{"secret", "s"}, {"port", 8080}}));
    std::vector<int> ports;
    for (const Answer& answer : answers_.wait_for(3)) {
        ASSERT_TRUE(answer.ok) << answer.error;
        ports.push_back(answer.value.at("port").get<int>());
    }
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (std::vector<int>{8080, 47815, 47815}));
}

TEST_F(DispatchTest, ATaskThatThrowsIsAnsweredOnceWithItsFailureAnswer) {
    ASSERT_TRUE(dispatch(table_, "retry_update_now", json::object()));
    const std::vector<Answer> answers = answers_.wait_for(1);
    runtime_.shutdown();  // every task has ended: no late second answer can arrive
    ASSERT_EQ(answers_.now().size(), 1U);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].error, "UPDATE_FAILED");
    EXPECT_EQ(bodies_run, 1);
}

TEST_F(DispatchTest, AMainOnlyCommandIsRefusedToOtherWindows) {
    ASSERT_TRUE(dispatch(table_, "lan_display_start", {{"secret", "s"}}, "customer-display"));
    const Answer answer = answers_.wait_for(1).at(0);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("not allowed"), std::string::npos);
    EXPECT_EQ(bodies_run, 0);
}

TEST_F(DispatchTest, ModuleDecodersDecideTheirArguments) {
    ASSERT_TRUE(dispatch(table_, "copies", {{"copies", 3}}));
    ASSERT_TRUE(dispatch(table_, "copies", {{"copies", 0}}));
    const std::vector<Answer> answers = answers_.now();
    EXPECT_EQ(answers.at(0).value, 6);
    EXPECT_EQ(answers.at(1).error, "invalid args `copies` for command `copies`: expected a positive count");
}

TEST_F(DispatchTest, BodiesSeeTheCallingWindow) {
    ASSERT_TRUE(dispatch(table_, "whoami", json::object(), "identify-2"));
    EXPECT_EQ(answers_.now().at(0).value, "identify-2");
}

TEST(Responder, AnswersOnceAndRejectsWhenDroppedUnanswered) {
    std::vector<Answer> answers;
    {
        Responder responder([&](Answer a) { answers.push_back(std::move(a)); });
        Responder copy = responder;
        EXPECT_TRUE(copy.resolve(1));
        EXPECT_FALSE(responder.reject("late"));
    }
    { Responder dropped([&](Answer a) { answers.push_back(std::move(a)); }); }
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_FALSE(answers[1].ok);
}

}  // namespace
