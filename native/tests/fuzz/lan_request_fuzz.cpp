// libFuzzer target: raw request bytes (heads, bodies, pipelined requests) sent to a running LAN
// server over loopback. Every connection must end by itself and answer only HTTP responses.
// "@K" in an input stands for the display key, so that the key-protected routes are reached.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_events.h"
#include "lan_display/lan_display.h"
#include "runtime.h"

namespace {

const std::string kSecret = "fuzz-key-for-the-lan-display-server-0001";

class NoEvents final : public tarvo::AppEvents {
  public:
    void emit_to_main(std::string_view, const nlohmann::json&) override {}
};

std::uint16_t server_port() {
    static tarvo::Runtime runtime{4, 1};
    static NoEvents events;
    static tarvo::lan::LanDisplay lan(
        tarvo::lan::AssetCatalog{
            .paths = {"/customer-display.html", "/display-assets.json"},
            .read = [](std::string_view path) -> std::optional<tarvo::lan::EmbeddedFile> {
                if (path == "/display-assets.json") {
                    return tarvo::lan::EmbeddedFile{.bytes = R"(["/customer-display.html"])",
                                                    .media_type = "application/json",
                                                    .content_security_policy = {}};
                }
                if (path == "/customer-display.html") {
                    return tarvo::lan::EmbeddedFile{
                        .bytes = "<!doctype html>",
                        .media_type = "text/html",
                        .content_security_policy = "default-src 'self'"};
                }
                return std::nullopt;
            }},
        [] {
            tarvo::lan::LanOptions options;
            options.bind_address = "127.0.0.1";
            options.probe_host = "127.0.0.1";
            options.diagnostics = [](const std::string&) {};
            return options;
        }());
    static const std::uint16_t port = [] {
        auto status = lan.start("main", runtime, events, {.secret = kSecret, .port = 0});
        if (!status.ok()) {
            std::abort();
        }
        (void)lan.open_pairing("main");
        return status->at("port").get<std::uint16_t>();
    }();
    return port;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "lan_request_fuzz: %s\n", what);
    std::abort();
}

// Each run opens a connection; the server's side of those it closes first waits out TIME_WAIT,
// which keeps that client port taken. Spreading the runs over the loopback network's source
// addresses keeps thousands of runs (beside other suites) from using up the ephemeral ports.
// libFuzzer's timeout alarm can interrupt a blocking connect, which then goes on by itself: wait
// for it to finish and read its outcome rather than take the interruption for a refusal.
bool finish_interrupted_connect(int fd) {
    pollfd writable{.fd = fd, .events = POLLOUT, .revents = 0};
    while (::poll(&writable, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) {
        return false;
    }
    errno = failure;
    return failure == 0;
}

int connect_from_next_source(std::uint16_t port) {
    static unsigned next = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + (next++ % 250));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
        (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0 ||
         (errno == EINTR && finish_interrupted_connect(fd)));
    if (!connected) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

std::string with_key(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; (at = input.find("@K", at)) != std::string::npos;
         at += kSecret.size()) {
        input.replace(at, 2, kSecret);
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint16_t port = server_port();
    const int fd = connect_from_next_source(port);
    if (fd < 0) {
        std::fprintf(stderr, "lan_request_fuzz: connect: %s\n", std::strerror(errno));
        fail("the server refused a connection");
    }
    const std::string input = with_key(data, size);
    std::size_t sent = 0;
    while (sent < input.size()) {
        const ssize_t n = ::send(fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;  // the server may close first (a head over its buffer)
        }
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);

    std::string answer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            fail("the connection outlived every time-out");
        }
        pollfd poll_fd{.fd = fd, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&poll_fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;  // libFuzzer's own timer signal
        }
        if (ready <= 0) {
            fail("poll failed");
        }
        char chunk[65536];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            break;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    // Reset rather than linger: thousands of runs would otherwise use up the ephemeral ports.
    const linger reset{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    if (!answer.empty() && answer.rfind("HTTP/1.", 0) != 0) {
        fail("an answer that is not HTTP");
    }
    return 0;
}
