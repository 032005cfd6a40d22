/*
 * Lets a test stand on both sides of the LAN display code: it supplies the catalogue, clock and
 * event sink, and talks to a port over loopback with hand-written HTTP. Text from get or post goes
 * out through RawClient::send, answers gather in the client's buffer, and take_reply or dechunk
 * turns that text into something to assert on. take_reply removes what it parses, so several
 * responses can follow each other on one connection; dechunk leaves its input alone. Events may
 * arrive on another thread than the waiting test, so RecordingEvents guards its list with a mutex.
 */
#pragma once

// Shared pieces of the LAN display suites: a recording event fake, a small asset catalogue,
// controllable clock and random source, and a raw HTTP client over loopback sockets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_events.h"
#include "lan_display/assets.h"
#include "lan_display/lan_display.h"
#include "loopback.h"

namespace lan_test {

using namespace std::chrono_literals;

struct RecordedEvent {
    std::string name;
    nlohmann::json payload;
};

/// Records every event to `main`; tests wait for the ones they expect.
class RecordingEvents final : public tarvo::AppEvents {
  public:
    void emit_to_main(std::string_view event, const nlohmann::json& payload) override {
        {
            std::lock_guard lock(mutex_);
            // The name arrives as a view that may not outlive the call, so the record owns a copy.
            events_.push_back({std::string(event), payload});
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        changed_.notify_all();
    }

    // Returns a copy, so the caller can walk it without the lock while more events arrive.
    std::vector<RecordedEvent> all() {
        std::lock_guard lock(mutex_);
        return events_;
    }

    /// Waits until `count` events named `name` arrived; the last of them, or nothing on time-out.
    std::optional<RecordedEvent> wait_for(std::string_view name, std::size_t count = 1,
                                          std::chrono::milliseconds timeout = 3s) {
        std::unique_lock lock(mutex_);
        std::optional<RecordedEvent> last;
        // The predicate rescans the whole list on each wake, so events recorded before the call
        // count too, and last ends as the newest match.
        changed_.wait_for(lock, timeout, [&] {
            std::size_t seen = 0;
            for (const RecordedEvent& event : events_) {
                if (event.name == name) {
                    ++seen;
                    last = event;
                }
            }
            return seen >= count;
        });
        // Counted again because last is filled even when too few events came: with count 2 and one
        // match it holds that match, yet the answer must be nothing.
        std::size_t seen = 0;
        for (const RecordedEvent& event : events_) {
            seen += event.name == name ? 1 : 0;
        }
        return seen >= count ? last : std::nullopt;
    }

    std::size_t count(std::string_view name) {
        std::lock_guard lock(mutex_);
        std::size_t seen = 0;
        for (const RecordedEvent& event : events_) {
            seen += event.name == name ? 1 : 0;
        }
        return seen;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
};

/// An asset table held in memory: path -> bytes; the media type from the extension.
inline tarvo::lan::AssetCatalog memory_catalog(std::map<std::string, std::string> files) {
    // The read closure shares ownership of the map, so the files live as long as any copy of the
    // closure does.
    auto shared_files =
        std::make_shared<const std::map<std::string, std::string>>(std::move(files));
    tarvo::lan::AssetCatalog catalog;
    for (const auto& [path, bytes] : *shared_files) {
        catalog.paths.push_back(path);
    }
    catalog.read =
        [shared_files](std::string_view path) -> std::optional<tarvo::lan::EmbeddedFile> {
        // The map is keyed by std::string without a transparent comparator, so the view has to
        // become a string for the search.
        const auto it = shared_files->find(std::string(path));
        if (it == shared_files->end()) {
            return std::nullopt;
        }
        const bool html = path.ends_with(".html");
        return tarvo::lan::EmbeddedFile{
            .bytes = it->second,
            .media_type = html                    ? "text/html; charset=utf-8"
                          : path.ends_with(".js") ? "text/javascript; charset=utf-8"
                                                  : "image/svg+xml",
            .content_security_policy =
                html ? std::optional<std::string>("default-src 'self'") : std::nullopt};
    };
    return catalog;
}

// Mixes display and till files on purpose of contrast: /index.html and /assets/till-def.js exist
// in the table but are absent from the list in /display-assets.json.
inline std::map<std::string, std::string> display_files() {
    return {
        {"/customer-display.html", "<!doctype html><title>display</title>"},
        {"/index.html", "<!doctype html><title>till</title>"},
        {"/assets/display-abc.js", "console.log('display');"},
        {"/assets/display-abc.js.map", "{}"},
        {"/assets/till-def.js", "console.log('till');"},
        {"/flags/fr.svg", "<svg/>"},
        {"/display-assets.json",
         R"(["/customer-display.html","/assets/display-abc.js","/assets/display-abc.js.map","/flags/fr.svg"])"},
    };
}

/// A monotonic clock the test can move forward.
struct ManualClock {
    // Shared with the clocks already handed out, so advance() reaches them, and they stay valid
    // after this object is gone.
    std::shared_ptr<std::atomic<std::int64_t>> offset_ms =
        std::make_shared<std::atomic<std::int64_t>>(0);

    tarvo::lan::LanClock clock() const {
        // Monotonic time runs on with the real clock plus the offset, while wall time stands still
        // between advances: after advance(5s) wall_ms gives 1'700'000'005'000.
        return {
            .monotonic =
                [offset = offset_ms] {
                    return tarvo::lan::MonotonicClock::now() +
                           std::chrono::milliseconds(offset->load());
                },
            .wall_ms =
                [offset = offset_ms] { return std::int64_t{1'700'000'000'000} + offset->load(); }};
    }
    void advance(std::chrono::milliseconds by) const { *offset_ms += by.count(); }
};

inline const std::string kSecret = "k3y-for-the-shop_display=0123456789";  // 35 bytes
inline const std::string kOtherSecret = "another-key-for-the-shop-display-0000";

/// A raw HTTP/1.1 client over one loopback connection.
class RawClient {
  public:
    explicit RawClient(std::uint16_t port) : fd_(connect_loopback(port)), connected_(fd_ >= 0) {}
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Tells whether the connect succeeded; it stays true after close().
    [[nodiscard]] bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Marks the socket as closed, so the destructor does not close a descriptor number
            // that may since have been reused.
            fd_ = -1;
        }
    }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            // One send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error return, where SIGPIPE would end the test process.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    /// Reads until `done(buffer)` holds, the peer closes, or `timeout`; false on close or time-out.
    template <class Done>
    bool read_until(Done done, std::chrono::milliseconds timeout = 3s) {
        // One deadline for the whole call, so a peer that trickles bytes cannot stretch the
        // timeout.
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done(buffer_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd poll_fd{.fd = fd_, .events = POLLIN, .revents = 0};
            if (::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char chunk[65536];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                closed_ = true;
                // Asked once more because closed_ has just changed, which is what the predicate of
                // wait_closed looks at.
                return done(buffer_);
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    /// True when the peer closes the connection within `timeout` (anything it sent is kept).
    bool wait_closed(std::chrono::milliseconds timeout) {
        read_until([this](const std::string&) { return closed_; }, timeout);
        return closed_;
    }

    std::string& buffer() { return buffer_; }

  private:
    // Must stay declared before connected_, whose initialiser reads it.
    int fd_;
    bool connected_;
    bool closed_ = false;
    std::string buffer_;
};

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

/// Parses one response at the front of `buffer` when it is complete (Content-Length bodies).
inline std::optional<HttpReply> take_reply(std::string& buffer) {
    const std::size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
        return std::nullopt;
    }
    HttpReply reply;
    // "HTTP/1.1 " is nine characters, so the three status digits start at index 9.
    reply.status = std::stoi(buffer.substr(9, 3));
    std::size_t line = buffer.find("\r\n") + 2;
    // The last header's line break is the one found at end, so line then becomes end + 2 and the
    // loop stops; a response without headers starts there already.
    while (line < end) {
        const std::size_t next = buffer.find("\r\n", line);
        const std::string header = buffer.substr(line, next - line);
        const std::size_t colon = header.find(':');
        std::string name = header.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string value = header.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        reply.headers[name] = value;
        line = next + 2;
    }
    // Without Content-Length the body counts as empty and whatever follows the head stays in the
    // buffer, where dechunk could not find its head any more.
    const std::size_t length =
        reply.headers.contains("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
    if (buffer.size() < end + 4 + length) {
        return std::nullopt;
    }
    reply.body = buffer.substr(end + 4, length);
    // Bytes after this response stay for the next call; an incomplete response above leaves the
    // buffer untouched.
    buffer.erase(0, end + 4 + length);
    return reply;
}

/// Sends `request` and reads one complete response.
inline std::optional<HttpReply> round_trip(RawClient& client, std::string_view request,
                                           std::chrono::milliseconds timeout = 3s) {
    if (!client.send(request)) {
        return std::nullopt;
    }
    std::optional<HttpReply> reply;
    // The predicate also consumes: once take_reply succeeds the response is gone from the buffer,
    // and reading stops with reply set.
    client.read_until([&](std::string& buffer) { return (reply = take_reply(buffer)).has_value(); },
                      timeout);
    return reply;
}

// Opens a connection for this one request and closes it on return; if the connect failed, send
// fails and the result is empty.
inline std::optional<HttpReply> round_trip(std::uint16_t port, std::string_view request) {
    RawClient client(port);
    return round_trip(client, request);
}

// Each extra header must bring its own line break, since the blank line that ends the head follows
// directly.
inline std::string get(std::string_view target, std::string_view extra_headers = "") {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           std::string(extra_headers) + "\r\n";
}

inline std::string post(std::string_view target, std::string_view body,
                        std::string_view extra_headers = "") {
    return "POST " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + std::string(extra_headers) + "\r\n" + std::string(body);
}

/// Decodes the chunked body that follows a response head; the bytes decoded so far.
inline std::string dechunk(const std::string& raw) {
    std::size_t at = raw.find("\r\n\r\n");
    if (at == std::string::npos) {
        return {};
    }
    at += 4;
    std::string body;
    while (true) {
        const std::size_t line_end = raw.find("\r\n", at);
        if (line_end == std::string::npos) {
            return body;
        }
        const std::size_t size = std::stoul(raw.substr(at, line_end - at), nullptr, 16);
        // A chunk counts once its data and closing line break are both there: "5", a line break
        // and "hello" with its break need ten bytes from at. A partial chunk is left out, and size
        // zero ends the body.
        if (size == 0 || raw.size() < line_end + 2 + size + 2) {
            return body;
        }
        body += raw.substr(line_end + 2, size);
        at = line_end + 2 + size + 2;
    }
}

}  // namespace lan_test
