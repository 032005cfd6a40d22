/*
 * Serves canned HTTP answers from a background thread, one connection at a time, so a delayed
 * answer holds up the clients behind it. The test thread fills the routes and reads the hit counts
 * while the server thread looks up and counts, all under one mutex. Shutdown sets a flag to end a
 * delay and shuts the listener to end the accept, then joins.
 */
#include "support/static_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tarvo::test {

StaticHttpServer::StaticHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("test server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because serve uses the listener at once.
    thread_ = std::thread([this] { serve(); });
}

StaticHttpServer::~StaticHttpServer() {
    {
        // Changing the flag under the mutex means a delay can't miss it between testing the
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_changed_.notify_all();
    // Wakes an accept that is blocked on the listener; it then fails and serve returns.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
}

void StaticHttpServer::route(const std::string& path, StaticRoute answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
}

std::string StaticHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int StaticHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void StaticHttpServer::serve() {
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        std::string request;
        char buffer[4096];
        pollfd ready{.fd = client, .events = POLLIN, .revents = 0};
        // Reads to the blank line that ends the headers. A client that sends nothing for 2 seconds
        // ends the wait, and what has arrived is used.
        while (request.find("\r\n\r\n") == std::string::npos && poll(&ready, 1, 2000) > 0) {
            const ssize_t got = read(client, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // For "GET /a HTTP/1.0" the first space is at 3, so start is 4; the next is at 6, giving
        // "/a". With no space at all, npos + 1 wraps to 0 and the whole text becomes the path.
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        StaticRoute answer{.status = 404, .body = "not found", .send_length = true, .delay_ms = 0};
        {
            // The hit counts even for an unknown path and before any delay. The route is copied,
            // so the lock isn't held while sending.
            std::lock_guard lock(mutex_);
            ++hits_[path];
            if (const auto it = routes_.find(path); it != routes_.end()) {
                answer = it->second;
            }
        }
        if (answer.delay_ms > 0) {
            std::unique_lock lock(mutex_);
            // The wait releases the mutex, so route and hits still work meanwhile. When cut short,
            // the answer is still sent.
            stopping_changed_.wait_for(lock, std::chrono::milliseconds(answer.delay_ms), [this] { return stopping_; });
        }
        std::string response = "HTTP/1.0 " + std::to_string(answer.status) + " X\r\nConnection: close\r\n";
        if (answer.send_length) {
            response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        }
        response += "\r\n" + answer.body;
        for (std::size_t sent = 0; sent < response.size();) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error instead of a SIGPIPE that would end the test process.
            const ssize_t wrote = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        close(client);
    }
}

}  // namespace tarvo::test
