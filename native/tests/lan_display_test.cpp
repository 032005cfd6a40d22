/*
 * Drives the LAN display object mostly through its commands (start, stop, status, pairing,
 * broadcast) and checks the JSON or error code each one answers. The fixture binds to loopback and
 * runs on a hand-moved clock, so expiry can be tested without waiting. Where an answer can't show
 * enough, tests look into the shared state of the running server; that pointer is null once the
 * server has stopped, so it must be taken while it runs. Random numbers, the asset reader and
 * display queues are replaced in single tests to force rare cases such as biased draws, a stop
 * during a start, or a full queue.
 */
#include "lan_display/lan_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "commands/arguments.h"
#include "lan_display/pairing.h"
#include "lan_test_support.h"
#include "runtime.h"

namespace {

using namespace tarvo::lan;
using namespace lan_test;
using nlohmann::json;

/// Random bytes from a script of 32-bit numbers (native byte order), failing when it runs out.
RandomSource scripted_random(std::vector<std::uint32_t> numbers) {
    // The queue and its mutex sit behind shared pointers because the returned function may be
    // copied. Every copy then takes from the same script instead of replaying it from the start.
    auto remaining = std::make_shared<std::deque<std::uint32_t>>(numbers.begin(), numbers.end());
    auto lock = std::make_shared<std::mutex>();
    return [remaining, lock](std::span<std::uint8_t> out) {
        std::lock_guard guard(*lock);
        // A request for any size but four bytes fails too, so a change in how codes are drawn
        // shows up as a failed draw rather than as misread numbers.
        if (remaining->empty() || out.size() != 4) {
            return false;
        }
        std::memcpy(out.data(), &remaining->front(), 4);
        remaining->pop_front();
        return true;
    };
}

// Gives each test a stopped LanDisplay with its own clock, runtime and event recorder. Tests that
// need other options copy `options()`, change a field and build a second instance.
class LanDisplayCommands : public ::testing::Test {
  protected:
    LanOptions options() {
        LanOptions lan_options;
        lan_options.bind_address = "127.0.0.1";
        // Probing toward loopback keeps the outward address out of the results, so status answers
        // don't depend on the machine's network.
        lan_options.probe_host = "127.0.0.1";
        lan_options.clock = clock.clock();
        lan_options.diagnostics = [](const std::string&) {};
        return lan_options;
    }

    // Calling this again while the server runs is allowed: it swaps the key and keeps the port.
    CommandResult start(const std::string& secret = kSecret, std::uint16_t port = 0) {
        return lan->start("main", runtime, events, StartArgs{.secret = secret, .port = port});
    }

    RecordingEvents events;
    ManualClock clock;
    tarvo::Runtime runtime{2, 2};
    // Must stay the last member. Its initializer calls `options()`, which reads `clock`, and being
    // last it is also destroyed first, before the runtime and events handed to `start`.
    std::unique_ptr<LanDisplay> lan =
        std::make_unique<LanDisplay>(memory_catalog(display_files()), options());
};

TEST_F(LanDisplayCommands, EveryCommandRefusesOtherWindowsAndDoesNothing) {
    const std::string window = "customer-display";
    // The start in this list uses a good secret, so the window name is the only ground for
    // refusal. The final status check, asked as "main", shows that this start left nothing
    // running.
    const std::vector<CommandResult> results = {
        lan->start(window, runtime, events, StartArgs{.secret = kSecret, .port = 0}),
        lan->stop(window),
        lan->status(window),
        lan->open_pairing(window),
        lan->close_pairing(window),
        lan->broadcast(window, "frame"),
    };
    for (const CommandResult& result : results) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), "LAN_NOT_MAIN_WINDOW");
    }
    EXPECT_EQ(lan->status("main")->at("running"), false);
}

TEST_F(LanDisplayCommands, SecretRule) {
    // Lengths 31 and 129 lie just outside the accepted 32 to 128. The other four are 41 or 42
    // bytes long, so only their last character can be at fault: the `+` and `/` of plain base64, a
    // space, and a non-ASCII letter.
    for (const std::string& bad : {std::string(31, 'a'), std::string(129, 'a'),
                                   std::string(40, 'a') + "+", std::string(40, 'a') + "/",
                                   std::string(40, 'a') + " ", std::string(40, 'a') + "\xc3\xa9"}) {
        const CommandResult result = start(bad);
        ASSERT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.error().message(), "LAN_BAD_SECRET");
    }
    // Both ends of the length range: 31 + 1 = 32 characters, 128, and 3 + 29 = 32. From the second
    // one on the server is already running, so those secrets pass through the key change path.
    for (const std::string& good : {std::string(31, 'a') + "=", std::string(128, 'Z'),
                                    std::string("-_=") + std::string(29, '9')}) {
        const CommandResult result = start(good);
        ASSERT_TRUE(result.ok()) << good;
        EXPECT_EQ(result->at("running"), true);
    }
}

TEST_F(LanDisplayCommands, StatusWhileStoppedKeepsItsKeyOrder) {
    const CommandResult status = lan->status("main");
    ASSERT_TRUE(status.ok());
    // The probe target is loopback here, so the outward address is unusable.
    EXPECT_EQ(
        status->dump(),
        R"({"running":false,"port":null,"ip":null,"ipIsPrivate":false,"clients":[],"pairing":null})");
}

TEST_F(LanDisplayCommands, PrivateRangesAndTheOutwardProbe) {
    // The 172 block covers second numbers 16 to 31, so 172.15 and 172.32 in the next list are its
    // nearest outsiders. Link-local 169.254 addresses count as private as well.
    for (const char* address :
         {"10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.0.9", "169.254.1.1"}) {
        EXPECT_TRUE(is_private_ipv4(address)) << address;
    }
    for (const char* address :
         {"172.32.0.1", "172.15.0.1", "8.8.8.8", "192.169.0.1", "fe80::1", "not an address"}) {
        EXPECT_FALSE(is_private_ipv4(address)) << address;
    }
    EXPECT_FALSE(probe_outward_address("127.0.0.1", 80).ip.has_value());
    EXPECT_FALSE(probe_outward_address("not-an-address", 80).ip.has_value());
    // Toward a public address the answer is whatever route this machine has; it never is loopback.
    const OutwardAddress outward = probe_outward_address("8.8.8.8", 80);
    // A machine without a route yields no address, and the test then passes without checking more.
    if (outward.ip) {
        EXPECT_FALSE(outward.ip->starts_with("127."));
        EXPECT_EQ(outward.is_private, is_private_ipv4(*outward.ip));
    }
}

TEST(LanArguments, PortDecoding) {
    // Null stands for "no port given" and yields the default, while 0 is a real value that asks
    // the system to pick.
    EXPECT_EQ(*decode_lan_port(json(nullptr)), kDefaultPort);
    EXPECT_EQ(*decode_lan_port(json(0)), 0);
    EXPECT_EQ(*decode_lan_port(json(65535)), 65535);
    // The type has to be an integer as well as the value being in range: 80.0 parses as a
    // floating-point number and is refused, and so is `true`, which is not taken as 1.
    for (const json& bad :
         {json(65536), json(-1), json("80"), json::parse("80.0"), json::array(), json(true)}) {
        const auto decoded = decode_lan_port(bad);
        ASSERT_FALSE(decoded.ok()) << bad.dump();
        EXPECT_EQ(decoded.error().code, tarvo::commands::kArgumentInvalid);
    }
}

TEST_F(LanDisplayCommands, StartWhileRunningChangesOnlyTheKey) {
    const CommandResult first = start();
    ASSERT_TRUE(first.ok());
    const auto port = first->at("port").get<std::uint16_t>();
    EXPECT_NE(port, 0);

    const CommandResult same = start(kSecret, 1);
    EXPECT_EQ(same->at("port"), port);  // the requested port is ignored while running
    // The answers carry no key, so the shared state is the place to see which one is in force.
    EXPECT_EQ(lan->running_lan_shared()->state.display_key, kSecret);

    const CommandResult other = start(kOtherSecret);
    EXPECT_EQ(other->at("port"), port);
    EXPECT_EQ(lan->running_lan_shared()->state.display_key, kOtherSecret);
}

TEST_F(LanDisplayCommands, ABusyPortFallsBackToOneTheSystemPicks) {
    const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system assigns a free one; `getsockname` then reads back
    // which port is now taken.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t taken = ntohs(address.sin_port);

    // The start must succeed although its port is occupied. The caller learns the port really used
    // from the status, so it can't assume the one it asked for.
    const CommandResult status = start(kSecret, taken);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->at("running"), true);
    EXPECT_NE(status->at("port"), taken);
    ::close(busy);
}

TEST_F(LanDisplayCommands, StopThenStartRebindsTheSamePort) {
    const auto port = start()->at("port").get<std::uint16_t>();
    // Stop has to have released the listener by the time it returns. If it had not, the next start
    // would find the port busy, fall back to another one and fail the port comparison.
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(lan->stop("main")->is_null());
        const CommandResult again = start(kSecret, port);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->at("port"), port) << "round " << round;
        EXPECT_EQ(again->at("running"), true);
    }
    // A status that says "running" doesn't prove that the rebound listener answers, so one real
    // request is made.
    EXPECT_TRUE(round_trip(port, get("/ping?k=" + kSecret)).has_value());
}

TEST_F(LanDisplayCommands, AStopDuringTheBindWinsOverTheStart) {
    // The manifest is read between taking the generation and binding: stop right there.
    AssetCatalog catalog = memory_catalog(display_files());
    // Copied before `catalog.read` is replaced; the wrapper would otherwise end up calling itself
    // without end.
    AssetReader read = catalog.read;
    LanDisplay* self = nullptr;
    catalog.read = [&self, read](std::string_view path) {
        // `self` is captured by reference and is still null while `racing` is being built, so a
        // manifest read made that early passes straight through.
        if (path == "/display-assets.json" && self != nullptr) {
            (void)self->stop("main");
        }
        return read(path);
    };
    LanDisplay racing(catalog, options());
    self = &racing;
    const CommandResult status =
        racing.start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0});
    // Losing to a stop is not an error: the start answers with a normal status that says nothing
    // runs and gives no port.
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->at("running"), false);
    EXPECT_TRUE(status->at("port").is_null());
    // Disarms the hook, so the second start runs undisturbed and shows that the lost one left
    // nothing behind that blocks it.
    self = nullptr;
    EXPECT_EQ(racing.start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0})
                  ->at("running"),
              true);
}

TEST_F(LanDisplayCommands, PairingDrawsWithoutBiasAndExpires) {
    LanOptions lan_options = options();
    // A code is the number modulo 1,000,000. The highest multiple of a million that fits in 32
    // bits is 4,294,000,000, and numbers from there up would favour low codes, so the first two
    // are refused. 4,293,999,999 is accepted and gives 999999; 42 gives 000042, padded to six
    // digits.
    lan_options.random = scripted_random({4'294'967'295U, 4'294'000'000U, 4'293'999'999U, 42U});
    LanDisplay pairing(memory_catalog(display_files()), lan_options);
    EXPECT_EQ(pairing.open_pairing("main").error().message(), "LAN_NOT_RUNNING");
    ASSERT_TRUE(
        pairing.start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0}).ok());

    const CommandResult first = pairing.open_pairing("main");
    ASSERT_TRUE(first.ok());
    // The clock starts at 1,700,000,000,000 ms and a code lives 300 seconds, hence
    // 1,700,000,300,000.
    EXPECT_EQ(first->dump(), R"({"code":"999999","expiresAtMs":1700000300000})");
    EXPECT_EQ(pairing.open_pairing("main")->at("code"), "000042");
    // Status shows when the code expires but not the code itself.
    EXPECT_EQ(pairing.status("main")->at("pairing"), json({{"expiresAtMs", 1700000300000}}));

    // One second past the 300 second lifetime. Status is asked first, and the state is then
    // checked to show that the expired pairing is gone from it, not merely hidden from the answer.
    clock.advance(std::chrono::seconds(301));
    EXPECT_TRUE(pairing.status("main")->at("pairing").is_null());
    EXPECT_FALSE(pairing.running_lan_shared()->state.pairing.has_value());
    // The script ran out: the source now fails.
    EXPECT_EQ(pairing.open_pairing("main").error().message(), "LAN_PAIRING_UNAVAILABLE");
}

// 0xFFFFFFFF lies above the unbiased range, so each draw is refused. The cap of 64 is what keeps
// such a source from looping forever.
TEST(LanPairing, SixtyFourRefusedDrawsGiveNoCode) {
    int draws = 0;
    const RandomSource always_high = [&](std::span<std::uint8_t> out) {
        ++draws;
        std::memset(out.data(), 0xFF, out.size());
        return true;
    };
    EXPECT_EQ(draw_pairing_code(always_high), std::nullopt);
    EXPECT_EQ(draws, 64);
    // A source that reports failure gives no code either.
    EXPECT_EQ(draw_pairing_code([](std::span<std::uint8_t>) { return false; }), std::nullopt);
}

TEST_F(LanDisplayCommands, ClosePairingAnswersNullInEveryState) {
    // Closing is harmless with the server stopped, when there is no pairing to close.
    EXPECT_TRUE(lan->close_pairing("main")->is_null());
    ASSERT_TRUE(start().ok());
    ASSERT_TRUE(lan->open_pairing("main").ok());
    EXPECT_TRUE(lan->close_pairing("main")->is_null());
    EXPECT_TRUE(lan->status("main")->at("pairing").is_null());
}

TEST_F(LanDisplayCommands, BroadcastLimits) {
    EXPECT_TRUE(lan->broadcast("main", std::string(kMaxFrameBytes + 1, 'x'))
                    ->is_null());  // stopped: dropped
    ASSERT_TRUE(start().ok());
    // The limit is inclusive: a frame of exactly `kMaxFrameBytes` is accepted.
    EXPECT_TRUE(lan->broadcast("main", std::string(kMaxFrameBytes, 'x')).ok());
    EXPECT_EQ(lan->broadcast("main", std::string(kMaxFrameBytes + 1, 'x')).error().message(),
              "LAN_FRAME_TOO_LARGE");
    // This frame breaks both rules, and the answer shows that size is checked before line breaks.
    EXPECT_EQ(lan->broadcast("main", std::string(kMaxFrameBytes + 1, '\n')).error().message(),
              "LAN_FRAME_TOO_LARGE");
    // An event stream ends a field at either character, so a raw line break would split the frame
    // on the wire.
    EXPECT_EQ(lan->broadcast("main", "a\nb").error().message(), "LAN_FRAME_HAS_LINE_BREAK");
    EXPECT_EQ(lan->broadcast("main", "a\rb").error().message(), "LAN_FRAME_HAS_LINE_BREAK");
    // Counted in UTF-8 bytes: 262,145 two-byte characters are one byte too many.
    std::string accents;
    for (std::size_t i = 0; i < kMaxFrameBytes / 2 + 1; ++i) {
        accents += "\xc3\xa9";
    }
    EXPECT_EQ(lan->broadcast("main", accents).error().message(), "LAN_FRAME_TOO_LARGE");
}

TEST_F(LanDisplayCommands, AFullQueueDropsItsDisplayAndTellsTheTill) {
    ASSERT_TRUE(start().ok());
    const std::shared_ptr<LanShared> shared = lan->running_lan_shared();
    // Queues without any socket behind them: the test itself decides which display reads and which
    // doesn't.
    auto slow = std::make_shared<FrameQueue>(shared->limits.client_queue);
    auto fast = std::make_shared<FrameQueue>(shared->limits.client_queue);
    {
        // The client list is shared with the running server, so it is changed under the server's
        // mutex.
        std::lock_guard lock(shared->mutex);
        shared->state.clients.push_back({.id = "slow", .sender = slow, .serial = 1, .since_ms = 5});
        shared->state.clients.push_back({.id = "fast", .sender = fast, .serial = 2, .since_ms = 6});
    }
    // Sixteen frames fill the slow queue to its limit, while the fast one is emptied after each
    // frame and never holds more than one.
    for (int frame = 0; frame < 16; ++frame) {
        ASSERT_TRUE(lan->broadcast("main", "f" + std::to_string(frame)).ok());
        ASSERT_TRUE(fast->pop().has_value());
    }
    // A queue that is full but not over its limit drops nobody, so no event has been sent yet.
    EXPECT_EQ(events.count(kClientsEvent), 0U);
    ASSERT_TRUE(lan->broadcast("main", "one too many").ok());
    EXPECT_TRUE(slow->closed());
    // The same broadcast that drops the slow display still reaches the fast one. The frame is
    // queued in its final event stream form, with the `data:` prefix and the blank line.
    EXPECT_EQ(**fast->pop(), "data:one too many\n\n");
    const auto event = events.wait_for(kClientsEvent);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->payload, json::parse(R"({"clients":[{"id":"fast","sinceMs":6}]})"));
    EXPECT_EQ(lan->status("main")->at("clients"), json::parse(R"([{"id":"fast","sinceMs":6}])"));
}

TEST_F(LanDisplayCommands, StopClearsTheSessionEvenWhenNothingRuns) {
    ASSERT_TRUE(start().ok());
    // Holding this pointer keeps the state alive after the stop, when the server no longer hands
    // it out, so its clearing can be inspected.
    const std::shared_ptr<LanShared> shared = lan->running_lan_shared();
    ASSERT_TRUE(lan->open_pairing("main").ok());
    lan->stop_lan_server();
    EXPECT_EQ(lan->running_lan_shared(), nullptr);
    EXPECT_FALSE(shared->state.display_key.has_value());
    EXPECT_FALSE(shared->state.pairing.has_value());
    // Stopping a second time succeeds and answers null like the first.
    EXPECT_TRUE(lan->stop("main")->is_null());
    EXPECT_EQ(lan->status("main")->at("running"), false);
}

}  // namespace
