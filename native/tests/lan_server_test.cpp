// The LAN server over real loopback sockets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "lan_display/http.h"
#include "lan_display/lan_display.h"
#include "lan_test_support.h"
#include "runtime.h"

namespace {

using namespace tarvo::lan;
using namespace lan_test;
using nlohmann::json;

// Starts a real server on loopback for each test and talks to it through raw client sockets.
// Standard error of the whole process is redirected for the test's duration, so output from any
// thread of the server fails the test in TearDown.
class LanServer : public ::testing::Test {
  protected:
    // Tests that need other limits call this a second time, after resetting `lan`. It also
    // replaces `port`, so clients must be opened after it.
    void start_server(LanLimits limits = {}) {
        LanOptions options;
        options.bind_address = "127.0.0.1";
        options.probe_host = "127.0.0.1";
        options.clock = clock.clock();
        options.limits = limits;
        options.diagnostics = [](const std::string&) {};
        lan = std::make_unique<LanDisplay>(memory_catalog(display_files()), options);
        const CommandResult status =
            lan->start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0});
        ASSERT_TRUE(status.ok());
        port = status->at("port").get<std::uint16_t>();
    }

    void SetUp() override {
        // The server must stay silent on standard error whatever it is sent.
        std::fflush(stderr);
        // Without this copy the original standard error would be lost to the redirection and could
        // not be restored.
        saved_stderr_ = ::dup(STDERR_FILENO);
        captured_stderr_ = std::tmpfile();
        ::dup2(::fileno(captured_stderr_), STDERR_FILENO);
        // Comes after the redirection so that output during the start is captured too.
        start_server();
    }

    void TearDown() override {
        // The server goes first and its runtime next, so that their work is over before the
        // captured text is read.
        lan.reset();
        runtime.shutdown();
        std::fflush(stderr);
        ::dup2(saved_stderr_, STDERR_FILENO);
        ::close(saved_stderr_);
        // The file and the redirected descriptor share one position, which stands at the end after
        // a write. Reading without going back would find nothing.
        std::rewind(captured_stderr_);
        std::string written;
        for (int c; (c = std::fgetc(captured_stderr_)) != EOF;) {
            written += static_cast<char>(c);
        }
        std::fclose(captured_stderr_);
        EXPECT_EQ(written, "");
    }

    /// Opens an event stream and reads its head and first bytes.
    std::unique_ptr<RawClient> open_stream(const std::string& query) {
        // Returns once the stream's opening bytes have arrived. Tests count the displays right
        // after this call, so they rely on a display being registered by then.
        auto client = std::make_unique<RawClient>(port);
        client->send(get("/events?" + query));
        client->read_until(
            [](const std::string& raw) { return dechunk(raw).starts_with(kStreamPrelude); });
        return client;
    }

    std::size_t connected_displays() { return lan->status("main")->at("clients").size(); }

    RecordingEvents events;
    // Moves only when a test advances it, so pairing times are exact. Connection deadlines and
    // pings run in real time in these tests, which is why those set short limits instead.
    ManualClock clock;
    tarvo::Runtime runtime{4, 2};
    std::unique_ptr<LanDisplay> lan;
    std::uint16_t port = 0;
    int saved_stderr_ = -1;
    FILE* captured_stderr_ = nullptr;
};

// Opens a fresh connection for each request. No reply gives 0, which a test can use to show that
// the listener is gone.
int status_of(std::uint16_t port, const std::string& request) {
    std::optional<HttpReply> reply = round_trip(port, request);
    return reply ? reply->status : 0;
}

TEST_F(LanServer, HostAndOriginRules) {
    const std::string ping = "/ping?k=" + kSecret;
    // Leaves out the Host line that `get` would add, so each case controls it completely.
    const auto request = [&](const std::string& headers) {
        return "GET " + ping + " HTTP/1.1\r\n" + headers + "\r\n";
    };
    const std::vector<std::pair<std::string, int>> cases = {
        {"Host: 127.0.0.1:47815\r\n", 204},
        {"Host: [::1]:8080\r\n", 204},
        {"Host: LOCALHOST\r\n", 204},
        {"Host: shop.example\r\n", 403},
        {"Host: 127.0.0.1:123456\r\n", 403},
        {"Host: 127.0.0.1:\r\n", 403},
        {"Host: 127.0.0.1:+80\r\n", 403},
        {"", 400},
        {"Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", 400},
        {"Host: 127.0.0.1:5000\r\nOrigin: http://127.0.0.1:5000\r\n", 204},
        {"Host: localhost:5000\r\nOrigin: http://LocalHost:5000\r\n", 204},
        {"Host: 127.0.0.1:5000\r\nOrigin: https://127.0.0.1:5000\r\n", 403},
        {"Host: 127.0.0.1:5000\r\nOrigin: http://10.0.0.9:5000\r\n", 403},
        {"Host: 127.0.0.1:5000\r\nOrigin: http://127.0.0.1\r\n", 403},
        {"Host: 127.0.0.1\r\nOrigin: null\r\n", 403},
        {"Host: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\nOrigin: http://127.0.0.1\r\n", 403},
    };
    for (const auto& [headers, expected] : cases) {
        EXPECT_EQ(status_of(port, request(headers)), expected) << headers;
    }
}

TEST_F(LanServer, RoutesMethodsAndGeneralHeaders) {
    struct Case {
        std::string request;
        int status;
        std::string cache_control;
    };
    // Known paths answer 405 to a wrong method, unknown ones 404 to GET and POST alike. Paths are
    // compared as sent: `%66` is an `f`, yet `/flags/%66r.svg` is not found although
    // `/flags/fr.svg` is served. Caching follows the kind of file: long and immutable for the
    // script under `/assets/`, revalidated for flags, never stored for pages and errors.
    const std::vector<Case> cases = {
        {get("/"), 302, "no-store"},
        {get("/ecran"), 200, "no-store"},
        {get("/ecran?from=qr&k=x"), 200, "no-store"},
        {get("/customer-display.html"), 200, "no-store"},
        {get("/assets/display-abc.js"), 200, "public, max-age=31536000, immutable"},
        {get("/flags/fr.svg"), 200, "no-cache"},
        {get("/index.html"), 404, "no-store"},
        {get("/display-assets.json"), 404, "no-store"},
        {get("/assets/display-abc.js.map"), 404, "no-store"},
        {get("/assets/till-def.js"), 404, "no-store"},
        {get("/flags/%66r.svg"), 404, "no-store"},
        {get("/flags/../index.html"), 404, "no-store"},
        {"GET * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404, "no-store"},
        {"GET http://127.0.0.1/ecran HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, "no-store"},
        {"HEAD /ecran HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "no-store"},
        {"PUT /send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405, "no-store"},
        {get("/send"), 405, "no-store"},
        {get("/pair"), 405, "no-store"},
        {post("/", ""), 405, "no-store"},
        {post("/ecran", ""), 405, "no-store"},
        {post("/events", ""), 405, "no-store"},
        {post("/ping", ""), 405, "no-store"},
        {post("/elsewhere", ""), 404, "no-store"},
        {get("/ping"), 401, "no-store"},
        {get("/ping?k=wrong"), 401, "no-store"},
    };
    for (const Case& test : cases) {
        std::optional<HttpReply> reply = round_trip(port, test.request);
        ASSERT_TRUE(reply.has_value()) << test.request;
        EXPECT_EQ(reply->status, test.status) << test.request;
        EXPECT_EQ(reply->headers["referrer-policy"], "no-referrer") << test.request;
        EXPECT_EQ(reply->headers["x-content-type-options"], "nosniff") << test.request;
        EXPECT_EQ(reply->headers["x-frame-options"], "DENY") << test.request;
        EXPECT_EQ(reply->headers["cache-control"], test.cache_control) << test.request;
        if (test.status == 405) {
            // The same list for every route, even where the route takes just one of the two
            // methods.
            EXPECT_EQ(reply->headers["allow"], "GET, POST") << test.request;
        }
        // Redirects and refusals carry no body; the status says everything.
        if (test.status != 200) {
            EXPECT_EQ(reply->body, "") << test.request;
        }
    }
    std::optional<HttpReply> redirect = round_trip(port, get("/"));
    EXPECT_EQ(redirect->headers["location"], "/ecran");
    std::optional<HttpReply> page = round_trip(port, get("/ecran"));
    EXPECT_EQ(page->body, "<!doctype html><title>display</title>");
    EXPECT_EQ(page->headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(page->headers["content-security-policy"], "default-src 'self'");
}

TEST_F(LanServer, KeepsAConnectionForSeveralRequests) {
    RawClient client(port);
    for (int i = 0; i < 3; ++i) {
        // This form of `round_trip` reuses the given client, so a server that closed after its
        // first reply would fail the second round.
        std::optional<HttpReply> reply = round_trip(client, get("/ping?k=" + kSecret));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 204);
    }
}

// A program the till starts (a display window's web process, a print tool) must not keep the
// port or a display's connection: every socket of the server is close-on-exec.
TEST_F(LanServer, TheListenerAndItsConnectionsAreCloseOnExec) {
    RawClient client(port);
    // A completed request proves that the server has accepted the connection, so its descriptor
    // exists before the listing starts.
    ASSERT_TRUE(round_trip(client, get("/ping?k=" + kSecret)).has_value());
    std::vector<int> server_sockets;  // bound to the server's port: the listener and the connection
    // Client and server live in this one process, so its descriptor list holds both ends. The
    // client's end has another local port and is filtered out by the port check below.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{};
        socklen_t length = sizeof local;
        // `getsockname` fails on descriptors that aren't sockets, among them the one opened for
        // this very listing.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET &&
            ntohs(local.sin_port) == port) {
            server_sockets.push_back(fd);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
    }
    // Guards against an empty loop: without this count the test would pass even if no server
    // socket had been found.
    EXPECT_EQ(server_sockets.size(), 2U);
}

TEST_F(LanServer, EventStreamBytes) {
    lan.reset();
    LanLimits limits;
    // Short enough to see a ping during the test. The expected bytes put the frame before the
    // first ping, so the broadcast below has to follow within this interval.
    limits.ping_interval = std::chrono::milliseconds(400);
    start_server(limits);
    RawClient client(port);
    client.send(get("/events?k=" + kSecret + "&c=tab-1"));
    ASSERT_TRUE(client.read_until(
        [](const std::string& raw) { return dechunk(raw).size() >= kStreamPrelude.size(); }));
    // Takes the head out of the client's buffer and leaves the body bytes there.
    std::optional<HttpReply> head = take_reply(client.buffer());
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->headers["content-type"], "text/event-stream");
    EXPECT_EQ(head->headers["cache-control"], "no-store");
    EXPECT_EQ(head->headers["x-frame-options"], "DENY");
    EXPECT_EQ(head->headers["transfer-encoding"], "chunked");

    const auto joined = events.wait_for(kClientsEvent);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->payload["clients"].size(), 1U);
    EXPECT_EQ(joined->payload["clients"][0]["id"], "tab-1");
    // Taken from the manual clock, which still stands at its starting time.
    EXPECT_EQ(joined->payload["clients"][0]["sinceMs"], 1'700'000'000'000);

    ASSERT_TRUE(lan->broadcast("main", R"({"v":1,"type":"idle"})").ok());
    const std::string expected = std::string(kStreamPrelude) +
                                 "data:{\"v\":1,\"type\":\"idle\"}\n\n" + std::string(kStreamPing);
    // The head was taken from the buffer: put a fake one back so dechunk finds the body.
    client.buffer().insert(0, "\r\n\r\n");
    // Waiting by length rather than for the ping's text means wrong bytes show up in the
    // comparison instead of as a timeout.
    ASSERT_TRUE(client.read_until(
        [&](const std::string& raw) { return dechunk(raw).size() >= expected.size(); }));
    EXPECT_EQ(dechunk(client.buffer()).substr(0, expected.size()), expected);
}

TEST_F(LanServer, SameIdReplacesTheOldStreamAndANinthDisplayIsRefused) {
    auto first = open_stream("k=" + kSecret + "&c=tab");
    // The newcomer wins: a display that reconnects under its id takes over at once, rather than
    // being refused until its old connection is noticed as dead.
    auto second = open_stream("k=" + kSecret + "&c=tab");
    EXPECT_TRUE(first->wait_closed(3s));
    EXPECT_EQ(connected_displays(), 1U);

    std::vector<std::unique_ptr<RawClient>> others;
    // Seven more and `tab` make eight, the full number of display places.
    for (int i = 0; i < 7; ++i) {
        others.push_back(open_stream("k=" + kSecret + "&c=d" + std::to_string(i)));
    }
    EXPECT_EQ(connected_displays(), 8U);
    EXPECT_EQ(status_of(port, get("/events?k=" + kSecret + "&c=ninth")), 503);
    // Without a usable id the server draws one.
    EXPECT_EQ(status_of(port, get("/events?k=" + kSecret + "&c=bad.id")), 503);
    // The key is checked before the places: with all eight taken, a missing or wrong key still
    // gets 401 and not 503.
    EXPECT_EQ(status_of(port, get("/events?c=x")), 401);
    EXPECT_EQ(status_of(port, get("/events?k=nope")), 401);

    // A display that leaves frees its place and the till hears of it.
    others.back()->close();
    // The server notices a closed connection in its own time, so this polls for up to 100 × 20 ms
    // = 2 seconds.
    for (int i = 0; i < 100 && connected_displays() != 7U; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(connected_displays(), 7U);
    auto drawn = open_stream("k=" + kSecret);
    const json clients = lan->status("main")->at("clients");
    // The newest display stands last in the list, which the next check relies on to find the drawn
    // id.
    ASSERT_EQ(clients.size(), 8U);
    EXPECT_THAT(clients.back()["id"].get<std::string>(), ::testing::MatchesRegex("s[0-9a-f]{12}"));
}

TEST_F(LanServer, ADisplayThatStopsReadingIsDropped) {
    auto stalled = open_stream("k=" + kSecret + "&c=stalled");
    ASSERT_EQ(connected_displays(), 1U);
    // Once the socket buffers are full, frames pile up in its queue until the seventeenth.
    const std::string frame(kMaxFrameBytes, 'x');
    // How much the socket buffers swallow depends on the machine, so the loop sends until the
    // display is dropped, with 96 frames as its upper bound.
    for (int i = 0; i < 96 && connected_displays() == 1U; ++i) {
        ASSERT_TRUE(lan->broadcast("main", frame).ok());
    }
    EXPECT_EQ(connected_displays(), 0U);
    EXPECT_EQ(events.all().back().payload, json::parse(R"({"clients":[]})"));
    // Leaving the client list is not enough; the connection itself must end too.
    EXPECT_TRUE(stalled->wait_closed(10s));
}

TEST_F(LanServer, AWriteThatStallsPastTheDeadlineDropsItsDisplay) {
    // The server from SetUp runs with default limits, so it is replaced by one with the limits
    // under test.
    lan.reset();
    LanLimits limits;
    // Long enough for a display that reads to take 512 KiB on a loaded machine.
    limits.connection_deadline = std::chrono::milliseconds(2000);
    limits.client_queue = 256;  // room enough that only the stalled write can drop the display
    start_server(limits);
    auto stalled = open_stream("k=" + kSecret + "&c=stalled");
    auto reading = open_stream("k=" + kSecret + "&c=reading");
    ASSERT_EQ(connected_displays(), 2U);
    // 32 MiB fill the loopback buffers of the display that does not read: its write then waits.
    const std::string frame(kMaxFrameBytes, 'x');
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(lan->broadcast("main", frame).ok());
        // Cleared before each read because the end of the previous frame would satisfy the
        // condition below at once.
        reading->buffer().clear();
        ASSERT_TRUE(
            reading->read_until([](const std::string& raw) { return raw.ends_with("\n\n\r\n"); }));
    }
    // Polls for up to 10 seconds, well past the 2 second deadline. Since 64 frames can't fill a
    // queue of 256, it is the stalled write that removes the display.
    for (int i = 0; i < 500 && connected_displays() != 1U; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(connected_displays(), 1U);
    EXPECT_EQ(lan->status("main")->at("clients")[0]["id"], "reading");
    EXPECT_TRUE(stalled->wait_closed(10s));
    // The display that reads on was never held up by the other one's stall.
    ASSERT_TRUE(lan->broadcast("main", "after").ok());
    EXPECT_TRUE(reading->read_until(
        [](const std::string& raw) { return raw.find("data:after\n\n") != std::string::npos; }));
}

// Changing the key has to cut off displays admitted under the old one, since a stream shows its
// key just once, when it opens.
TEST_F(LanServer, AKeyChangeOrAStopEndsTheStreams) {
    auto stream = open_stream("k=" + kSecret + "&c=tab");
    ASSERT_TRUE(lan->start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0}).ok());
    EXPECT_FALSE(stream->wait_closed(300ms));  // the same key changes nothing

    ASSERT_TRUE(
        lan->start("main", runtime, events, StartArgs{.secret = kOtherSecret, .port = 0}).ok());
    EXPECT_TRUE(stream->wait_closed(3s));
    // The till is told that the list is now empty, so it doesn't go on showing displays that were
    // cut off.
    EXPECT_EQ(events.all().back().payload, json::parse(R"({"clients":[]})"));
    // The port is unchanged, so the listener stayed up through the key change: the old key is
    // refused there and the new one accepted.
    EXPECT_EQ(status_of(port, get("/ping?k=" + kSecret)), 401);
    EXPECT_EQ(status_of(port, get("/ping?k=" + kOtherSecret)), 204);

    auto again = open_stream("k=" + kOtherSecret + "&c=tab");
    ASSERT_TRUE(lan->stop("main").ok());
    EXPECT_TRUE(again->wait_closed(3s));
    EXPECT_EQ(status_of(port, get("/ping?k=" + kOtherSecret)), 0);  // the listener is closed
}

// Sixteen ordinary places serve any request. Beyond them come a few overflow places, which let a
// display open its stream even while idle connections hold all ordinary ones.
TEST_F(LanServer, AdmissionOrdinaryAndOverflowSlots) {
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<RawClient>(port));
        // The full exchange makes sure this connection has its place before the next one is
        // opened, so the count is exact.
        ASSERT_TRUE(round_trip(*idle.back(), get("/ping?k=" + kSecret))
                        .has_value());  // admitted and kept alive
    }
    // The seventeenth is an overflow connection: only an event stream may pass.
    RawClient overflow(port);
    EXPECT_EQ(round_trip(overflow, get("/ping?k=" + kSecret))->status, 503);
    RawClient overflow_stream(port);
    overflow_stream.send(get("/events?k=" + kSecret + "&c=late"));
    // Also waits until the late display is connected, which lowers the number of overflow places
    // before the next loop counts them.
    EXPECT_TRUE(overflow_stream.read_until(
        [](const std::string& raw) { return dechunk(raw).starts_with(kStreamPrelude); }));

    // Eight overflow places at most, fewer as displays connect: here 8 - 1 displays, one taken.
    std::vector<std::unique_ptr<RawClient>> more;
    // 8 - 1 = 7 places remain and `overflow` still holds one, so these six take the rest.
    for (int i = 0; i < 6; ++i) {
        more.push_back(std::make_unique<RawClient>(port));
        EXPECT_EQ(round_trip(*more.back(), get("/ping?k=" + kSecret))->status, 503);
    }
    RawClient refused(port);
    refused.send(get("/ping?k=" + kSecret));
    // With no place of either kind left, the connection is closed without a single reply byte, not
    // even a 503.
    EXPECT_TRUE(refused.wait_closed(3s));
    EXPECT_EQ(refused.buffer(), "");
}

// With eight displays connected the overflow shrinks to 8 - 8 = 0 places, as a further stream
// could not be accepted anyway.
TEST_F(LanServer, NoOverflowWhileEveryDisplaySlotIsTaken) {
    std::vector<std::unique_ptr<RawClient>> streams;
    for (int i = 0; i < 8; ++i) {
        streams.push_back(open_stream("k=" + kSecret + "&c=d" + std::to_string(i)));
    }
    // Streams hold no ordinary place: sixteen more connections are still admitted.
    std::vector<std::unique_ptr<RawClient>> idle;
    // These would fail if streams kept their ordinary places, because eight of the sixteen would
    // then be gone.
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<RawClient>(port));
        ASSERT_EQ(round_trip(*idle.back(), get("/ping?k=" + kSecret))->status, 204) << i;
    }
    RawClient refused(port);
    // Even a well-formed stream request with the right key gets no answer here, since the
    // connection is turned away before its request matters.
    refused.send(get("/events?k=" + kSecret + "&c=x"));
    EXPECT_TRUE(refused.wait_closed(3s));
    EXPECT_EQ(refused.buffer(), "");
}

TEST_F(LanServer, DeadlineClosesIdleConnectionsButNotStreams) {
    lan.reset();
    LanLimits limits;
    // Much shorter than the 5 second I/O timeout below, so a close within the 3 seconds waited for
    // can come only from the deadline.
    limits.connection_deadline = std::chrono::milliseconds(600);
    limits.io_timeout = std::chrono::milliseconds(5000);
    start_server(limits);
    RawClient idle(port);
    auto stream = open_stream("k=" + kSecret + "&c=tab");
    // Taken after the idle client has connected, so the measured time can be a little under 600
    // ms; the check for 400 ms leaves room for that.
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.wait_closed(3s));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 400ms);
    // Another second takes the stream well past the deadline that ended the idle connection.
    EXPECT_FALSE(stream->wait_closed(1s));
}

TEST_F(LanServer, AHeadMustArriveInTimeAndFitTheBuffer) {
    lan.reset();
    LanLimits limits;
    limits.io_timeout = std::chrono::milliseconds(300);
    start_server(limits);
    RawClient slow(port);
    // The blank line that ends a head is missing, so the server goes on waiting until the 300 ms
    // run out.
    slow.send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_TRUE(slow.wait_closed(3s));

    RawClient large(port);
    large.send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(9000, 'a') +
               "\r\n\r\n");
    EXPECT_TRUE(large.wait_closed(3s));
    // Rules out a success reply only; a refusal and a close without any reply both pass.
    EXPECT_EQ(large.buffer().find("HTTP/1.1 2"), std::string::npos);
}

TEST_F(LanServer, SendChecksKeyClientAndMessage) {
    const std::string key = "X-Display-Key: " + kSecret + "\r\n";
    const std::string client = "X-Display-Client: tab-1\r\n";
    const std::string hello = R"({"v":1,"type":"hello","screen":"idle"})";
    // The key comes first: without the right one the answer is 401 even for a good message. Then
    // the client id must be present and valid, and the body must be a JSON object whose `v` is the
    // integer 1, so `"1"` and `1.0` fail, with a known string as `type`. The byte 0xFF makes the
    // text invalid UTF-8, which is refused as well.
    const std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"", hello, 401},
        {"X-Display-Key: wrong\r\n" + client, hello, 401},
        {key, hello, 400},
        {key + "X-Display-Client: tab 1\r\n", hello, 400},
        {key + client, R"({"v":"1","type":"hello"})", 400},
        {key + client, R"({"v":1.0,"type":"hello"})", 400},
        {key + client, R"({"v":2,"type":"hello"})", 400},
        {key + client, R"({"type":"hello"})", 400},
        {key + client, R"({"v":1,"type":"sale"})", 400},
        {key + client, R"({"v":1,"type":1})", 400},
        {key + client, R"([{"v":1,"type":"hello"}])", 400},
        {key + client, "{\"v\":1,\"type\":\"hello\",\"name\":\"\xff\"}", 400},
        {key + client, "not json", 400},
        {key + client, "", 400},
    };
    for (const auto& [headers, body, expected] : cases) {
        EXPECT_EQ(status_of(port, post("/send", body, headers)), expected) << headers << body;
    }
    // Checked before any good message is sent, to show that no refused one reached the till.
    EXPECT_EQ(events.count(kToTillEvent), 0U);

    for (const char* type :
         {"hello", "presence", "bye", "receipt-active", "receipt-choice", "receipt-email",
          "self-entry-draft", "self-entry-submit", "self-entry-cancel", "self-entry-active",
          "signature-submit", "signature-cancel", "signature-active"}) {
        const std::string body = std::string(R"({"v":1,"type":")") + type + "\"}";
        EXPECT_EQ(status_of(port, post("/send", body, key + client)), 204) << type;
    }
    const std::string accented = R"({"v":1,"type":"receipt-email","email":"zoé@example.fr"})";
    EXPECT_EQ(status_of(port, post("/send", accented, key + client)), 204);
    // Thirteen types from the loop and the accented message make fourteen events, so the
    // fourteenth is the one compared below.
    const auto delivered = events.wait_for(kToTillEvent, 14);
    ASSERT_TRUE(delivered.has_value());
    // The body is handed on as the original text, not as parsed JSON, together with the client id
    // from the header.
    EXPECT_EQ(delivered->payload, (json{{"client", "tab-1"}, {"body", accented}}));
}

TEST_F(LanServer, SendBodyLimitsAndTimeOuts) {
    lan.reset();
    LanLimits limits;
    limits.io_timeout = std::chrono::milliseconds(400);
    start_server(limits);
    const std::string headers = "X-Display-Key: " + kSecret + "\r\nX-Display-Client: tab\r\n";
    std::string at_limit = R"({"v":1,"type":"hello","pad":")";
    // Pads to the exact limit: the two bytes subtracted are the closing quote and brace added
    // after the padding.
    at_limit += std::string(kSendBodyLimit - at_limit.size() - 2, 'a') + "\"}";
    ASSERT_EQ(at_limit.size(), kSendBodyLimit);
    EXPECT_EQ(status_of(port, post("/send", at_limit, headers)), 204);
    // A trailing space is still valid JSON, so the one extra byte is the only reason for the
    // refusal.
    EXPECT_EQ(status_of(port, post("/send", at_limit + " ", headers)), 413);

    // Refused from the head alone, before any body byte is sent.
    RawClient announced(port);
    // A server that waited for the announced body would run into its 400 ms timeout and answer
    // 408, so 413 proves that the length alone decided.
    EXPECT_EQ(round_trip(announced,
                         "POST /send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16385\r\n" +
                             headers + "\r\n")
                  ->status,
              413);

    RawClient slow(port);
    // Announces 40 bytes but sends 6, so the body never completes and the timeout answers.
    EXPECT_EQ(round_trip(slow, "POST /send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 40\r\n" +
                                   headers + "\r\n{\"v\":1")
                  ->status,
              408);

    RawClient chunked(port);
    // A chunked body has no length to check in advance, so it is refused although it is complete
    // and small.
    EXPECT_EQ(
        round_trip(chunked,
                   "POST /send HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n" +
                       headers + "\r\n5\r\nhello\r\n0\r\n\r\n")
            ->status,
        411);
}

// Follows one pairing through its whole life; the steps build on each other, so their order
// matters.
TEST_F(LanServer, PairingTradesTheCodeOnceAndLocksOutAfterFiveFailures) {
    const auto pair = [&](const std::string& code) {
        return round_trip(port, post("/pair", json{{"code", code}}.dump()));
    };
    EXPECT_EQ(pair("123456")->status, 403);  // nothing pending: not counted

    std::string code = lan->open_pairing("main")->at("code");
    // Always a well-formed six-digit code that differs from the real one, even if that happens to
    // be 000000.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    std::optional<HttpReply> paired = pair(code);
    ASSERT_TRUE(paired.has_value());
    EXPECT_EQ(paired->status, 200);
    EXPECT_EQ(paired->headers["content-type"], "application/json");
    // What the display receives is the key the server was started with, which it then uses for its
    // other requests.
    EXPECT_EQ(json::parse(paired->body), (json{{"secret", kSecret}}));
    EXPECT_EQ(pair(code)->status, 403);  // one code pairs one display

    // Reopening restarts the failure count.
    code = lan->open_pairing("main")->at("code");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pair(wrong)->status, 403);
    }
    code = lan->open_pairing("main")->at("code");
    // Four failures before and four after the reopening: had the count carried on, the lockout
    // would have come at the first of these.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pair(wrong)->status, 403);
    }
    EXPECT_EQ(round_trip(port, post("/pair", "not json"))->status, 403);  // the fifth failure
    EXPECT_FALSE(lan->running_lan_shared()->state.pairing.has_value());
    // The right code no longer helps, because the lockout removed the pairing itself.
    EXPECT_EQ(pair(code)->status, 403);
    EXPECT_EQ(lan->open_pairing("main").error().message(), "LAN_PAIRING_COOLDOWN");
    // 59 seconds are still too early and 61 are enough, which places the end of the cooldown
    // between the two.
    clock.advance(59s);
    EXPECT_EQ(lan->open_pairing("main").error().message(), "LAN_PAIRING_COOLDOWN");
    clock.advance(2s);
    code = lan->open_pairing("main")->at("code");
    EXPECT_EQ(pair(code)->status, 200);

    // An expired code is removed and refused.
    code = lan->open_pairing("main")->at("code");
    // One second beyond the code's 300 seconds.
    clock.advance(301s);
    EXPECT_EQ(pair(code)->status, 403);
    EXPECT_TRUE(lan->status("main")->at("pairing").is_null());

    // The size is judged before the content: with no pairing open, a body of bad JSON would
    // otherwise get 403.
    EXPECT_EQ(round_trip(port, post("/pair", std::string(257, ' ')))->status, 413);
}

}  // namespace
