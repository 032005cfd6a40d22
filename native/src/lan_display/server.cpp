/*
 * Listens on a TCP port, admits connections and serves each one as HTTP/1 requests or as a
 * long-lived event stream. The accept loop runs on the acceptor's strand and hands each admitted
 * socket to a connection with a strand of its own, so a connection's handlers never overlap and
 * its fields need no lock. Routing decides after the head whether to answer, read a body or turn
 * the connection into a stream. Pending handlers hold a shared pointer to their connection, so it
 * lives until its socket and timers are closed or cancelled. Stopping is asynchronous: abort()
 * asks, wait() blocks until the loop has ended.
 */
#include "lan_display/server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "runtime.h"

namespace tarvo::lan {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

// Kept out of the header so that no Boost type is needed there.
struct Listener::Impl {
    net::io_context& io;
    tcp::acceptor acceptor;
    tcp protocol;  // of the listening socket and of every connection it takes
};

Listener::Listener(std::unique_ptr<Impl> listener_impl) : impl(std::move(listener_impl)) {}
// Defaulted here rather than in the class, because destroying the unique_ptr needs the complete
// Impl.
Listener::~Listener() = default;

// Asks the socket rather than remembering the requested port, so binding to port 0 reports the one
// the system picked.
std::optional<std::uint16_t> Listener::port() const {
    error_code ec;
    const tcp::endpoint endpoint = impl->acceptor.local_endpoint(ec);
    if (ec) {
        return std::nullopt;
    }
    return endpoint.port();
}

std::unique_ptr<Listener> bind_listener(Runtime& runtime, const std::string& address,
                                        std::uint16_t port) {
    error_code ec;
    // Only numeric addresses parse; a host name is an error here, not a lookup.
    const net::ip::address ip = net::ip::make_address(address, ec);
    if (ec) {
        return nullptr;
    }
    const tcp::endpoint endpoint(ip, port);
    // The acceptor gets a strand, and the accept loop later takes its executor from it, so
    // accepting, retrying and aborting run one at a time.
    auto impl = std::make_unique<Listener::Impl>(
        Listener::Impl{runtime.io(), tcp::acceptor(net::make_strand(runtime.io())), endpoint.protocol()});
    tcp::acceptor& acceptor = impl->acceptor;
    // Asio opens sockets without close-on-exec: a child started meanwhile (a web process of a
    // display window) would keep the port after the server stops.
    const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return nullptr;
    }
    // From a successful assign on, the acceptor owns the descriptor and closes it when impl is
    // destroyed. That is why only a failed assign needs an explicit close, and the later failures
    // simply return.
    acceptor.assign(endpoint.protocol(), fd, ec);
    if (ec) {
        ::close(fd);
        return nullptr;
    }
    // Must come before bind to have an effect: it lets a restarted server take the port while old
    // connections still linger in TIME_WAIT. Each following step runs only if the ones before it
    // succeeded.
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    }
    if (!ec) {
        acceptor.non_blocking(true, ec);  // accepts are made by hand once it is readable
    }
    if (ec) {
        return nullptr;
    }
    return std::make_unique<Listener>(std::move(impl));
}

namespace {

/// Which admission counter a connection holds, released exactly once.
class ConnectionSlot {
  public:
    // The constructor adds nothing to the counter; it only records which one to lower later. The
    // initialisers rely on the declaration order, since counter_ is chosen from overflow and
    // context_. Holding the context keeps the counter alive as long as the slot.
    ConnectionSlot(std::shared_ptr<LanServerContext> context, Admission admission)
        : overflow(admission == Admission::overflow),
          context_(std::move(context)),
          counter_(overflow ? &context_->overflow : &context_->ordinary) {}
    ~ConnectionSlot() { release(); }
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

    // Called early when a connection becomes a stream and again by the destructor; the null
    // pointer left by the first call makes the second do nothing, so the counter cannot be lowered
    // twice.
    void release() {
        std::lock_guard lock(mutex_);
        if (counter_ != nullptr) {
            counter_->fetch_sub(1);
            counter_ = nullptr;
        }
    }

    std::atomic<bool> is_stream{false};
    const bool overflow;

  private:
    std::shared_ptr<LanServerContext> context_;
    std::mutex mutex_;
    std::atomic<std::size_t>* counter_;
};

// Turns an answer into a Beast message. The payload is prepared last because the content length is
// derived from the finished body.
http::response<http::string_body> to_beast(Response response, unsigned version, bool keep_alive) {
    add_general_headers(response);
    http::response<http::string_body> out{static_cast<http::status>(response.status), version};
    for (auto& [name, value] : response.headers) {
        out.set(name, value);
    }
    out.body() = std::move(response.body);
    out.keep_alive(keep_alive);
    out.prepare_payload();
    return out;
}

// Copies the head into plain strings, so routing does not depend on the parser's storage. Field
// names keep the case the client sent, and a repeated field yields one entry per occurrence.
RequestHead to_head(const http::request<http::string_body>& request) {
    RequestHead head{.method = std::string(request.method_string()),
                     .target = std::string(request.target()),
                     .headers = {}};
    for (const auto& field : request) {
        head.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return head;
}

/// One accepted connection: HTTP/1 requests until the deadline, or an event stream.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    // The context is moved into its member first, so the slot and the limits read context_, not
    // the emptied parameter. All timers take the socket's executor, which puts their handlers on
    // the same strand as the socket's.
    Connection(tcp::socket socket, std::shared_ptr<LanServerContext> context, Admission admission)
        : socket_(std::move(socket)),
          context_(std::move(context)),
          slot_(context_, admission),
          limits_(context_->shared->limits),
          deadline_(socket_.get_executor()),
          io_timer_(socket_.get_executor()),
          ping_timer_(socket_.get_executor()) {}

    ~Connection() {
        // Reached with a live stream only when the runtime discards its handlers at shutdown:
        // close the queue without an event; the next broadcast removes the client.
        if (stream_ && !stream_ended_) {
            stream_->queue->close();
        }
    }

    [[nodiscard]] tcp::socket::executor_type executor() { return socket_.get_executor(); }

    /// Runs on the connection's strand.
    void start() {
        // Armed once and not renewed between requests, so it bounds the whole keep-alive
        // connection, including the writing of answers, which have no time-out of their own. A
        // connection that has become a stream by then is left alone.
        deadline_.expires_after(limits_.connection_deadline);
        deadline_.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec && !self->slot_.is_stream) {
                self->close();
            }
        });
        read_head();
    }

  private:
    /// Arms the time-out of one read or write: when it fires the operation is cancelled.
    void arm_io_timer(std::chrono::milliseconds timeout) {
        timed_out_ = false;
        io_timer_.expires_after(timeout);
        // A tick that lands after its operation finished must not cancel the next one.
        io_timer_.async_wait([self = shared_from_this(), armed = ++io_generation_](error_code ec) {
            if (!ec && armed == self->io_generation_) {
                self->timed_out_ = true;
                error_code ignored;
                self->socket_.cancel(ignored);
            }
        });
    }

    // Cancelling alone is not enough: a handler already queued still runs without an error, and
    // only the raised number stops it.
    void disarm_io_timer() {
        ++io_generation_;
        io_timer_.cancel();
    }

    void read_head() {
        // A parser serves one message, so each request gets a new one. The buffer is kept, because
        // it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(kReadBufferLimit);
        // Each body route checks its own limit. (No boost::none here: this Beast compares a length
        // with an empty limit as "greater" and refuses every body.)
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        // The time-out covers the whole head, not each piece of it, so a peer sending one byte at
        // a time gains no extra time.
        arm_io_timer(limits_.io_timeout);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t) {
                                    self->disarm_io_timer();
                                    self->on_head(ec);
                                });
    }

    void on_head(error_code ec) {
        if (ec) {
            // A malformed head is answered 400; a head over the buffer, a time-out or a gone peer
            // just ends the connection.
            const bool malformed =
                ec.category() == http::make_error_code(http::error::bad_target).category() &&
                ec != http::error::end_of_stream && ec != http::error::header_limit &&
                ec != http::error::buffer_overflow && ec != http::error::partial_message;
            if (malformed && !timed_out_) {
                respond(status_only(400), false);
            } else {
                close();
            }
            return;
        }
        const http::request<http::string_body>& request = parser_->get();
        Routed routed = route_request(*context_, to_head(request), slot_.overflow);
        if (auto* response = std::get_if<Response>(&routed)) {
            // A body that the route did not ask for is still unread; keeping the connection would
            // parse those bytes as the next request. It therefore stays open only when the parser
            // has consumed the whole message.
            respond(std::move(*response), request.keep_alive() && parser_->is_done());
        } else if (auto* body_route = std::get_if<ReadBody>(&routed)) {
            read_body(std::move(*body_route));
        } else {
            open_stream(std::get<StreamRegistration>(std::move(routed)));
        }
    }

    void read_body(ReadBody route) {
        // A chunked body announces no length to compare with the limit, so it is refused with 411
        // before anything is read.
        if (parser_->chunked()) {
            respond(status_only(411), false);
            return;
        }
        const boost::optional<std::uint64_t> length = parser_->content_length();
        // An announced length over the limit is refused without reading the body. With a limit of
        // 1,000, a length of 1,000 passes and 1,001 gets 413; the connection then closes, as the
        // body is still in the way.
        if (length && *length > route.limit) {
            respond(status_only(413), false);
            return;
        }
        parser_->body_limit(route.limit);
        arm_io_timer(limits_.io_timeout);
        http::async_read(
            socket_, buffer_, *parser_,
            [self = shared_from_this(), route = std::move(route)](error_code ec, std::size_t) {
                self->disarm_io_timer();
                self->on_body(route, ec);
            });
    }

    void on_body(const ReadBody& route, error_code ec) {
        if (ec) {
            // The time-out is tested first because it shows up only as a cancelled read, which
            // would otherwise be answered 400.
            const int status = timed_out_ ? 408 : ec == http::error::body_limit ? 413 : 400;
            respond(status_only(status), false);
            return;
        }
        const http::request<http::string_body>& request = parser_->get();
        respond(finish_body_route(*context_, route, request.body()), request.keep_alive());
    }

    // Sends one complete answer, then either closes or starts reading the next head. The message
    // is a member because the asynchronous write refers to it until its handler runs.
    void respond(Response response, bool keep_alive) {
        const unsigned version =
            parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        response_ = std::make_unique<http::response<http::string_body>>(
            to_beast(std::move(response), version, keep_alive));
        http::async_write(socket_, *response_,
                          [self = shared_from_this(), keep_alive](error_code ec, std::size_t) {
                              self->response_.reset();
                              if (ec || !keep_alive) {
                                  self->close();
                                  return;
                              }
                              self->read_head();
                          });
    }

    // Switches the connection from requests to a stream for good. The admission slot is given back
    // at once, and is_stream keeps the connection deadline from closing the stream; both happen on
    // the strand, before the deadline's handler can look.
    void open_stream(StreamRegistration registration) {
        slot_.release();
        slot_.is_stream = true;
        stream_ = std::move(registration);
        std::weak_ptr<Connection> weak = weak_from_this();
        // The waker posts to the strand, so pump() runs there whichever thread wakes it. It holds
        // the connection weakly: the connection owns its hold on the queue, and a strong pointer
        // in the waker would keep both alive in a circle.
        stream_->queue->set_waker([weak, executor = socket_.get_executor()] {
            net::post(executor, [weak] {
                if (auto self = weak.lock()) {
                    self->pump();
                }
            });
        });
        schedule_ping();
        watch_for_close();

        Response head = status_only(200);
        head.set("content-type", "text/event-stream");
        add_general_headers(head);
        // The head and its serializer are members because the header write uses them after this
        // method returns.
        stream_head_ = std::make_unique<http::response<http::empty_body>>(http::status::ok,
                                                                          parser_->get().version());
        for (auto& [name, value] : head.headers) {
            stream_head_->set(name, value);
        }
        stream_head_->chunked(true);
        stream_serializer_ =
            std::make_unique<http::response_serializer<http::empty_body>>(*stream_head_);
        // Marks the header as a write under way, so a waker or ping arriving now finds pump()
        // closed and cannot mix a frame into the head.
        begin_stream_write();
        http::async_write_header(socket_, *stream_serializer_,
                                 [self = shared_from_this()](error_code ec, std::size_t) {
                                     self->after_stream_write(ec);
                                 });
        // Queued separately, so it goes out as the first chunk once the header is written, ahead
        // of anything in the client's queue.
        pending_.push_back(std::make_shared<const std::string>(kStreamPrelude));
    }

    // Re-arms itself until the stream ends. Its handler owns the connection, so end_stream() has
    // to cancel it to let the connection go.
    void schedule_ping() {
        ping_timer_.expires_after(limits_.ping_interval);
        ping_timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (ec || self->stream_ended_) {
                return;
            }
            // Only a flag: if a write is under way, pump() returns at once and the ping waits for
            // after_stream_write().
            self->ping_due_ = true;
            self->schedule_ping();
            self->pump();
        });
    }

    /// A display sends nothing on its stream; a read ending means it went away.
    void watch_for_close() {
        socket_.async_read_some(net::buffer(discard_),
                                [self = shared_from_this()](error_code ec, std::size_t) {
                                    if (ec) {
                                        self->end_stream();
                                        return;
                                    }
                                    self->watch_for_close();
                                });
    }

    // Starts at most one write, since two overlapping ones would interleave their bytes. Each
    // completion calls it again, so the queue drains frame by frame; when there is nothing to send
    // it returns and waits for the waker or the ping timer.
    void pump() {
        if (writing_ || stream_ended_) {
            return;
        }
        Frame next;
        if (!pending_.empty()) {
            next = std::move(pending_.front());
            pending_.erase(pending_.begin());
        } else if (std::optional<Frame> frame = stream_->queue->pop()) {
            // Asked only after pop() came back empty, so frames the queue still hands out are sent
            // before the stream ends.
            next = std::move(*frame);
        } else if (stream_->queue->closed()) {
            end_stream();
            return;
        } else if (ping_due_) {
            next = std::make_shared<const std::string>(kStreamPing);
        } else {
            return;
        }
        // Any frame shows the display that the stream is alive, so a ping that fell due meanwhile
        // is dropped.
        ping_due_ = false;
        // The chunk refers to the frame's bytes without copying them; current_ keeps them alive
        // until the write completes. A 26-byte frame travels under the hexadecimal size 1a.
        current_ = std::move(next);
        begin_stream_write();
        net::async_write(socket_, http::make_chunk(net::buffer(*current_)),
                         [self = shared_from_this()](error_code ec, std::size_t) {
                             self->after_stream_write(ec);
                         });
    }

    /// A stream write still under way `connection_deadline` after it began ends the stream. One
    /// watch covers every write: armed by a write when none is armed, it re-arms itself for the
    /// write under way when it fires, so a display that keeps up costs no timer per frame.
    void begin_stream_write() {
        writing_ = true;
        write_started_ = std::chrono::steady_clock::now();
        if (!write_watch_armed_) {
            watch_stream_write(limits_.connection_deadline);
        }
    }

    // Reuses the request time-out's timer, which is free because a stream reads no further
    // requests.
    void watch_stream_write(std::chrono::steady_clock::duration after) {
        write_watch_armed_ = true;
        io_timer_.expires_after(after);
        io_timer_.async_wait([self = shared_from_this()](error_code ec) {
            self->write_watch_armed_ = false;
            // An idle stream lets the watch lapse here; the next write arms it again.
            if (ec || self->stream_ended_ || !self->writing_) {
                return;
            }
            const auto waited = std::chrono::steady_clock::now() - self->write_started_;
            if (waited >= self->limits_.connection_deadline) {
                error_code ignored;
                // Cancelling makes the pending write and read fail, and their handlers end the
                // stream.
                self->socket_.cancel(ignored);
            } else {
                // Waits only for what the current write has left. With a 10 s deadline, a watch
                // armed at 0 s that fires during a write begun at 7 s finds 3 s waited and re-arms
                // for 7 s, up to 17 s.
                self->watch_stream_write(self->limits_.connection_deadline - waited);
            }
        });
    }

    void after_stream_write(error_code ec) {
        writing_ = false;
        current_.reset();
        if (ec) {
            end_stream();
            return;
        }
        pump();
    }

    /// The stream's body is dropped: its client leaves the list (by serial) and the socket closes.
    void end_stream() {
        if (stream_ended_) {
            return;
        }
        stream_ended_ = true;
        stream_->queue->close();
        drop_event_stream(*context_->shared, stream_->serial);
        ping_timer_.cancel();
        close();
    }

    // Ends pending socket operations and cancels the timers whose handlers keep the connection
    // alive. Errors are ignored, as the peer may already be gone and a second call finds the
    // socket closed.
    void close() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        deadline_.cancel();
        io_timer_.cancel();
    }

    tcp::socket socket_;
    std::shared_ptr<LanServerContext> context_;
    ConnectionSlot slot_;
    const LanLimits limits_;
    boost::beast::flat_buffer buffer_{kReadBufferLimit};
    std::optional<http::request_parser<http::string_body>> parser_;
    std::unique_ptr<http::response<http::string_body>> response_;
    net::steady_timer deadline_;
    net::steady_timer io_timer_;
    bool timed_out_ = false;
    std::uint64_t io_generation_ = 0;

    std::optional<StreamRegistration> stream_;
    std::unique_ptr<http::response<http::empty_body>> stream_head_;
    std::unique_ptr<http::response_serializer<http::empty_body>> stream_serializer_;
    net::steady_timer ping_timer_;
    std::vector<Frame> pending_;
    Frame current_;
    bool writing_ = false;
    std::chrono::steady_clock::time_point write_started_;
    bool write_watch_armed_ = false;
    bool ping_due_ = false;
    bool stream_ended_ = false;
    std::array<char, 512> discard_{};
};

class AcceptLoopTask final : public AcceptLoop,
                             public std::enable_shared_from_this<AcceptLoopTask> {
  public:
    AcceptLoopTask(std::unique_ptr<Listener> listener, std::shared_ptr<LanServerContext> context)
        : listener_(std::move(listener)),
          context_(std::move(context)),
          retry_(listener_->impl->acceptor.get_executor()) {}

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object.
    void start() {
        net::post(acceptor().get_executor(), [self = shared_from_this()] { self->accept(); });
    }

    // May be called from any thread, since the work is posted to the strand. Closing the acceptor
    // fails a pending wait and cancelling the timer wakes a pending retry; either one leads to
    // finish().
    void abort() override {
        net::post(acceptor().get_executor(), [self = shared_from_this()] {
            self->aborted_ = true;
            error_code ignored;
            self->acceptor().close(ignored);
            self->retry_.cancel();
        });
    }

    // Returns only after an abort, as nothing else ends the loop. It must not be called on the
    // acceptor's strand, where it would block the very handler that has to finish.
    void wait() override {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return finished_; });
    }

  private:
    tcp::acceptor& acceptor() { return listener_->impl->acceptor; }

    void accept() {
        if (aborted_) {
            finish();
            return;
        }
        acceptor().async_wait(tcp::acceptor::wait_read,
                              [self = shared_from_this()](error_code ec) { self->on_readable(ec); });
    }

    // Asio accepts without close-on-exec: accept4 takes the connection with it set.
    void on_readable(error_code ec) {
        // Both cases go through on_accept() with an unopened socket, so finishing and retrying are
        // decided in one place.
        if (aborted_ || ec) {
            on_accept(ec, tcp::socket(listener_->impl->io));
            return;
        }
        const int fd = ::accept4(acceptor().native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Nothing was taken and nothing is wrong with the listener, so it waits again without
            // the retry delay.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
                accept();  // the connection went away before it was taken
                return;
            }
            on_accept(error_code(errno, boost::system::system_category()), tcp::socket(listener_->impl->io));
            return;
        }
        // Each connection gets its own strand, so a slow one does not hold up the others or the
        // accept loop.
        tcp::socket socket(net::make_strand(listener_->impl->io));
        error_code assigned;
        socket.assign(listener_->impl->protocol, fd, assigned);
        // The socket did not take over the descriptor, so it has to be closed by hand.
        if (assigned) {
            ::close(fd);
        }
        on_accept(assigned, std::move(socket));
    }

    void on_accept(error_code ec, tcp::socket socket) {
        if (aborted_) {
            finish();
            return;
        }
        if (ec) {
            // Out of descriptors or a transient failure: try again shortly rather than spin.
            retry_.expires_after(std::chrono::milliseconds(50));
            // The error is ignored on purpose: after an abort the cancelled timer must still reach
            // accept(), which sees the flag and finishes. Returning early would leave wait()
            // blocked.
            retry_.async_wait([self = shared_from_this()](error_code) { self->accept(); });
            return;
        }
        const Admission admission = admit_connection(*context_);
        // A refused connection is closed without an HTTP answer, and the loop goes on to the next
        // one.
        if (admission == Admission::refused) {
            error_code ignored;
            socket.close(ignored);
        } else {
            auto connection = std::make_shared<Connection>(std::move(socket), context_, admission);
            // Read before the pointer is moved into the handler. From there on the connection is
            // kept alive only by its own pending handlers.
            const auto executor = connection->executor();
            net::dispatch(executor, [connection = std::move(connection)] { connection->start(); });
        }
        accept();
    }

    // Closes the acceptor before reporting the end, so the listening socket is already closed when
    // wait() returns and a new loop can bind the same port.
    void finish() {
        error_code ignored;
        acceptor().close(ignored);
        {
            // finished_ is shared with waiting threads and changes under the mutex, so a waiter
            // cannot miss the notification between its test and its sleep.
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ended_.notify_all();
    }

    std::unique_ptr<Listener> listener_;
    std::shared_ptr<LanServerContext> context_;
    net::steady_timer retry_;
    bool aborted_ = false;  // on the acceptor's strand
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
};

}  // namespace

std::shared_ptr<AcceptLoop> spawn_accept_loop(std::unique_ptr<Listener> listener,
                                              std::shared_ptr<LanServerContext> context) {
    auto loop = std::make_shared<AcceptLoopTask>(std::move(listener), std::move(context));
    loop->start();
    return loop;
}

}  // namespace tarvo::lan
