#pragma once

// A small HTTP/1.0 server on 127.0.0.1 for tests: answers each GET from a table of routes and
// closes the connection. Runs on its own thread until destroyed.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tarvo::test {

struct StaticRoute {
    int status = 200;
    std::string body;
    bool send_length = true;  // without it the body ends when the connection closes
    int delay_ms = 0;         // before answering; the server's end cuts it short
};

class StaticHttpServer {
public:
    StaticHttpServer();
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    void route(const std::string& path, StaticRoute answer);
    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] int hits(const std::string& path) const;

private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::map<std::string, StaticRoute> routes_;
    std::map<std::string, int> hits_;
    mutable std::mutex mutex_;
    std::condition_variable stopping_changed_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarvo::test
