// LAN display fan-out: a 16 KiB frame broadcast to 8 connected displays, from the command to the
// last byte each display reads, against a bare Asio/Beast server writing the same bytes to 8
// sockets (the floor), rounds of the two alternating so that both see the same machine load;
// memory per connected display; and a burst of 1,000 connection attempts after which the server
// must still answer /ping and hold no extra descriptor.

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_events.h"
#include "lan_display/lan_display.h"
#include "loopback.h"
#include "runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace net = boost::asio;
using lan_test::connect_loopback;

constexpr int kDisplays = 8;
constexpr int kRounds = 300;
constexpr std::size_t kFrameBytes = 16 * 1024;
const std::string kSecret = "bench-key-for-the-lan-display-server-0001";

class NoEvents final : public tarvo::AppEvents {
  public:
    void emit_to_main(std::string_view, const nlohmann::json&) override {}
};

/// Reads until `needle` has been seen `count` times in total; false on close or time-out.
bool read_until_count(int fd, std::string& seen, std::string_view needle, std::size_t count,
                      std::chrono::milliseconds timeout = 5s) {
    // One deadline covers the whole call, so a peer that trickles bytes can't extend the wait with
    // each chunk.
    const auto until = Clock::now() + timeout;
    std::size_t found = 0;
    // Marks the end of the last match. Each search restarts there, not at the newest chunk, so a
    // needle split between two reads is still found and none is counted twice.
    std::size_t scan = 0;
    while (true) {
        for (std::size_t at; (at = seen.find(needle, scan)) != std::string::npos;) {
            ++found;
            scan = at + needle.size();
        }
        if (found >= count) {
            // Drops everything up to the last match found and keeps the rest for the next call.
            // With count 1 and two needles already buffered, both are consumed.
            seen.erase(0, scan);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd poll_fd{.fd = fd, .events = POLLIN, .revents = 0};
        // Checking the remaining time first matters because poll treats a negative timeout as an
        // endless wait.
        if (left <= 0 || ::poll(&poll_fd, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        seen.append(chunk, static_cast<std::size_t>(got));
    }
}

struct Percentiles {
    double median_us;
    double p99_us;
};

// Takes a copy so that sorting leaves the caller's order alone; the samples must not be empty. For
// 300 rounds of 8 displays there are 2400 samples: the median is at index 1200 and the p99 at 2400
// * 99 / 100 = 2376.
Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2],
            samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

/// The displays of one server and the latencies measured on them so far.
struct FanOut {
    // Buffers is sized from the member displays, not the moved-from parameter. That works because
    // displays is declared first and so initialised first.
    FanOut(std::vector<int> display_fds, std::function<void()> send_frame)
        : displays(std::move(display_fds)), send(std::move(send_frame)), buffers(displays.size()) {}

    std::vector<int> displays;
    std::function<void()> send;
    // One buffer per display, kept between rounds, so bytes that arrive after a frame's end are
    // still there for the next read.
    std::vector<std::string> buffers;
    std::vector<double> samples;

    /// One round: `send()`, then every display thread records when the round's frame end arrived.
    void round() {
        // Each reader writes only its own element, and the elements are read after the joins, so
        // no lock is needed.
        std::vector<Clock::time_point> arrived(displays.size());
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            readers.emplace_back([&, i] {
                // Readers report in and then spin on go. The round starts once all of them are
                // running, which keeps thread creation out of the latencies and avoids a wake-up
                // delay.
                ++ready;
                while (!go) {
                }
                // The blank line ends a frame. The payload is all 'x' and chunk framing uses CRLF
                // pairs, so in the floor's stream these two bytes occur only at a frame's end.
                if (!read_until_count(displays[i], buffers[i], "\n\n", 1)) {
                    std::fprintf(stderr, "display %zu missed a frame\n", i);
                    std::exit(1);
                }
                arrived[i] = Clock::now();
            });
        }
        while (ready != static_cast<int>(displays.size())) {
        }
        // Taken before the readers are released and before send(), so the samples include the cost
        // of the sending call itself.
        const auto sent = Clock::now();
        go = true;
        send();
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (const auto& at : arrived) {
            // Each display adds its own sample, so a round with 8 displays yields 8 latencies, not
            // just the slowest.
            samples.push_back(std::chrono::duration<double, std::micro>(at - sent).count());
        }
    }
};

long resident_kib() {
    // The first two fields of statm are the total and the resident size, both in pages.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    // With 4096-byte pages the factor is 4, so 100 resident pages give 400 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The count includes the descriptor the directory iterator itself holds. It is there in every
// call, so comparing two counts is unaffected.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

/// The floor: one Asio server that writes the same chunk-framed bytes to 8 accepted sockets.
class BareServer {
  public:
    BareServer(tarvo::Runtime& runtime, std::string frame)
        : runtime_(runtime),
          frame_(std::move(frame)),
          acceptor_(runtime.io(), {net::ip::make_address("127.0.0.1"), 0}) {
        // A connection completes in the listening socket's backlog, so connecting first and
        // accepting afterwards works on one thread. Port 0 in the acceptor lets the system choose
        // a free port.
        for (int i = 0; i < kDisplays; ++i) {
            displays_.push_back(connect_loopback(acceptor_.local_endpoint().port()));
            sockets_.push_back(acceptor_.accept());
            // Turns off Nagle's algorithm, so a small last segment isn't held back waiting for an
            // acknowledgement, which would inflate the floor.
            sockets_.back().set_option(net::ip::tcp::no_delay(true));
        }
    }

    // Only the client ends are raw descriptors that need closing by hand; the accepted sockets and
    // the acceptor close themselves.
    ~BareServer() {
        for (const int fd : displays_) {
            ::close(fd);
        }
    }
    BareServer(const BareServer&) = delete;
    BareServer& operator=(const BareServer&) = delete;

    [[nodiscard]] const std::vector<int>& displays() const { return displays_; }

    void send() {
        for (auto& socket : sockets_) {
            // One post per socket, so the writes run on the threads serving the io context and the
            // caller returns without waiting for them.
            net::post(runtime_.io(), [&socket, this] {
                // The chunk refers to frame_ without copying it, so the bytes must stay in place
                // until the write ends. That is why the frame is a member and not a local.
                net::async_write(socket, boost::beast::http::make_chunk(net::buffer(frame_)),
                                 [](boost::system::error_code, std::size_t) {});
            });
        }
    }

  private:
    tarvo::Runtime& runtime_;
    const std::string frame_;
    net::ip::tcp::acceptor acceptor_;
    std::vector<int> displays_;
    std::vector<net::ip::tcp::socket> sockets_;
};

}  // namespace

int main() {
    // Raises the soft limit to the hard one. Client and server share this process, so 1,000
    // connections can need about 2,000 descriptors, more than the common soft limit of 1024.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    // Declared before events and lan, and so destroyed after them: the display server never
    // outlives the runtime and event sink it was started with.
    tarvo::Runtime runtime;
    NoEvents events;
    tarvo::lan::LanOptions options;
    options.bind_address = "127.0.0.1";
    options.diagnostics = [](const std::string&) {};
    tarvo::lan::LanDisplay lan({}, options);
    // Port 0 asks for a free port; the actual one is read from the returned status below.
    const auto status = lan.start("main", runtime, events, {.secret = kSecret, .port = 0});
    if (!status.ok()) {
        std::fprintf(stderr, "start failed: %s\n", status.error().message().c_str());
        return 1;
    }
    const auto port = status->at("port").get<std::uint16_t>();

    // Measured after the server has started, so its fixed cost stays out of the per-display
    // figure.
    const long before_kib = resident_kib();
    std::vector<int> displays;
    for (int i = 0; i < kDisplays; ++i) {
        displays.push_back(connect_loopback(port));
        const std::string request = "GET /events?k=" + kSecret + "&c=d" + std::to_string(i) +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(displays.back(), request.data(), request.size(), 0);
        std::string head;
        // Waits for the opening of the event stream, so each display has been answered before the
        // memory is measured and the first frame is sent.
        read_until_count(displays.back(), head, "retry: 2000\n\n", 1);
    }
    // The growth also contains what this client side allocated, and the integer division drops
    // fractions of a KiB.
    const long per_display_kib = (resident_kib() - before_kib) / kDisplays;

    const std::string payload(kFrameBytes, 'x');
    Percentiles server{};
    Percentiles floor{};
    {
        // The frame is 5 + 16384 + 2 = 16391 bytes before chunk framing.
        BareServer bare(runtime, "data:" + payload + "\n\n");
        FanOut server_fan_out(displays, [&] { (void)lan.broadcast("main", payload); });
        FanOut floor_fan_out(bare.displays(), [&] { bare.send(); });
        for (int round = 0; round < kRounds; ++round) {
            server_fan_out.round();
            floor_fan_out.round();
        }
        // Both servers are summarised inside this block. Its end closes the floor's acceptor and
        // 16 socket ends, so they don't count as open descriptors later.
        server = percentiles(server_fan_out.samples);
        floor = percentiles(floor_fan_out.samples);
    }
    for (const int fd : displays) {
        ::close(fd);
    }

    // Burst: 1,000 connection attempts at once, each closed at once.
    std::this_thread::sleep_for(200ms);
    // The baseline is taken after the pause, which gives the server time to notice that the 8
    // displays have gone.
    const std::size_t descriptors_before = open_descriptors();
    std::vector<int> burst;
    for (int i = 0; i < 1000; ++i) {
        const int fd = connect_loopback(port);
        if (fd >= 0) {
            burst.push_back(fd);
        }
    }
    const std::size_t connected = burst.size();
    for (const int fd : burst) {
        ::close(fd);
    }
    const auto ping_start = Clock::now();
    bool answered = false;
    // A closed connection makes the read fail at once, so a server still busy with the burst is
    // simply asked again, up to 50 times. The reported time includes these retries.
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        const int fd = connect_loopback(port);
        const std::string ping = "GET /ping?k=" + kSecret + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, ping.data(), ping.size(), 0);
        std::string reply;
        answered = read_until_count(fd, reply, "HTTP/1.1 204", 1, 5s);
        ::close(fd);
    }
    const double ping_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - ping_start).count();
    // Leaves time for the server to release its ends of the closed connections before the second
    // count.
    std::this_thread::sleep_for(1s);
    const std::size_t descriptors_after = open_descriptors();

    std::printf(
        "fan-out 16 KiB to %d displays: server median %.0f us, p99 %.0f us; floor median %.0f us, "
        "p99 %.0f us\n",
        kDisplays, server.median_us, server.p99_us, floor.median_us, floor.p99_us);
    std::printf("memory per connected display: %ld KiB\n", per_display_kib);
    std::printf(
        "burst of 1000 attempts (%zu connected): /ping answered %s after %.1f ms; descriptors %zu "
        "before, %zu after\n",
        connected, answered ? "204" : "NOT", ping_ms, descriptors_before, descriptors_after);
    // The exit code is 0 only if /ping was answered and the descriptor count did not grow.
    return answered && descriptors_after <= descriptors_before ? 0 : 1;
}
