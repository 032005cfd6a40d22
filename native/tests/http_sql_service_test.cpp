// The HTTP client against a real loopback server, and the SQL service on a real SQLite file.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <glib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/services.h"
#include "service_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::host::Answer;

// Answers each connection on 127.0.0.1 with `reply(request)`, for as many as it is asked.
class LoopbackServer {
public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back; tests running side by side cannot clash over a fixed port. listen comes
    // before the thread starts, so a client that connects right after construction waits in the
    // backlog instead of being refused.
    explicit LoopbackServer(std::function<std::string(const std::string&)> reply) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 8);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = accept(fd_, nullptr, nullptr);
                // A failing accept is the only way out of the loop; the destructor brings it
                // about.
                if (client < 0) return;
                std::string request;
                char chunk[4096];
                // Reads up to the blank line that ends the headers. Body bytes are recorded only
                // if they come in the same read, so tests can rely on the head of a request but
                // not on its body.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = read(client, chunk, sizeof chunk);
                    if (n <= 0) break;
                    request.append(chunk, static_cast<std::size_t>(n));
                }
                {
                    // The request is recorded before the reply goes out, so a test that has its
                    // answer also finds the request. The lock ends before reply_ runs, so a slow
                    // reply does not hold up requests().
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                const std::string answer = reply_(request);
                (void)!write(client, answer.data(), answer.size());
                // One request per connection: closing also ends the response for the client.
                close(client);
            }
        });
    }
    // On Linux, shutdown wakes a thread blocked in accept, which close alone need not do. The join
    // has to finish before the members go, since the thread uses reply_, mutex_ and requests_.
    ~LoopbackServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    // Returns a copy made under the lock, so a test can look through it while the server thread
    // goes on.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::function<std::string(const std::string&)> reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

class ServiceTest : public tarvo::host::testing::HostServiceTest {
protected:
    // Has to run before a test's first call, since it builds router_ and registers both services.
    // The scope and the SQL folder are set first, so they are in place when the services are
    // registered.
    void start(const std::vector<std::string>& http_scope) {
        context_->scopes.http = tarvo::host::UrlScope(http_scope);
        env_.sql_folder = root_ / "config";
        router_.emplace(context_->permissions);
        tarvo::host::register_http_service(*router_, env_);
        tarvo::host::register_sql_service(*router_, env_);
    }
};

// Builds the string from the decoded length, so zero bytes in a body survive. The GLib buffer
// belongs to the caller and is released with g_free once copied.
std::string decode(const std::string& base64) {
    gsize length = 0;
    guchar* bytes = g_base64_decode(base64.c_str(), &length);
    std::string out(reinterpret_cast<char*>(bytes), length);
    g_free(bytes);
    return out;
}

// A request takes three calls tied together by the rid: fetch checks the request and answers the
// rid, fetch_send answers the status and headers, fetch_read_body answers the body as base64.
TEST_F(ServiceTest, FetchesInsideItsScopeWithHeadersAndBody) {
    LoopbackServer server([](const std::string&) {
        return "HTTP/1.1 201 Created\r\nContent-Type: application/pdf\r\nContent-Length: 5\r\n\r\n%PDF-";
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    start({base});

    // The request body goes in as base64 too: 8 characters with one "=" of padding stand for 8 / 4
    // * 3 - 1 = 5 bytes, which is the Content-Length the server must see.
    const Answer rid = call("plugin:http|fetch", {{"method", "POST"}, {"url", base + "/doc"},
                                                  {"headers", json::array({json::array({"X-Session", "abc"})})}, {"body", "aGVsbG8="}});
    ASSERT_TRUE(rid.ok) << rid.error;
    const Answer head = call("plugin:http|fetch_send", {{"rid", rid.value}});
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 201);
    EXPECT_EQ(head.value["statusText"], "Created");
    // Searches the dumped JSON, so the check depends on neither the order nor the shape of the
    // headers.
    EXPECT_NE(head.value["headers"].dump().find("application/pdf"), std::string::npos);
    const Answer body = call("plugin:http|fetch_read_body", {{"rid", rid.value}});
    EXPECT_EQ(decode(body.value.get<std::string>()), "%PDF-");
    const std::string request = server.requests().at(0);
    EXPECT_TRUE(request.starts_with("POST /doc HTTP/1.1"));
    EXPECT_NE(request.find("X-Session: abc"), std::string::npos);
    EXPECT_NE(request.find("Content-Length: 5\r\n"), std::string::npos);  // the body's size, a curl_off_t

    EXPECT_FALSE(call("plugin:http|fetch_read_body", {{"rid", rid.value}}).ok);  // read once
}

// A page may ask for the body before the head has come back: it gets the whole body, once the
// transfer has written all of it, never what has arrived so far.
TEST_F(ServiceTest, TheBodyIsReadOnceTheTransferHasWrittenItAll) {
    const std::string body(200000, 'b');
    LoopbackServer server([&](const std::string&) {
        // Holds the response back so that both calls below are routed before the head arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    start({base});
    const Answer rid = call("plugin:http|fetch", {{"method", "GET"}, {"url", base + "/doc"}});
    ASSERT_TRUE(rid.ok) << rid.error;
    // Routed directly because call() hands back the answer, and the body would then be asked for
    // only after the head had come.
    router_->route(calls_.call("plugin:http|fetch_send", {{"rid", rid.value}}));
    router_->route(calls_.call("plugin:http|fetch_read_body", {{"rid", rid.value}}));
    // count_ is the number of answers expected so far. Raising it by hand for the two routed calls
    // makes the waits below pick exactly those two and keeps it right for later calls.
    count_ += 2;
    calls_.wait_for(count_);
    const Answer first = calls_.wait_for(count_ - 1), second = calls_.wait_for(count_);
    // The two answers may come in either order; the body is the one whose value is a string.
    const Answer& read = first.value.is_string() ? first : second;
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(decode(read.value.get<std::string>()), body);
}

// Every service names the key and the command of a bad argument, also those that answer later.
TEST_F(ServiceTest, ArgumentErrorsNameTheKeyAndTheCommand) {
    start({"https://*"});
    // In turn: a value of the wrong type, a missing key, a headers value that is not a list of
    // name and value pairs, and a missing query.
    const std::pair<const char*, json> calls[] = {
        {"plugin:http|fetch_send", {{"rid", "one"}}},
        {"plugin:http|fetch_read_body", json::object()},
        {"plugin:http|fetch", {{"method", "GET"}, {"url", "https://a.test/"}, {"headers", {1}}}},
        {"plugin:sql|execute", {{"db", "sqlite:till.db"}}},
    };
    for (const auto& [command, args] : calls) {
        const Answer answer = call(command, args);
        EXPECT_FALSE(answer.ok) << command;
        EXPECT_TRUE(answer.error.starts_with("invalid args `")) << answer.error;
        EXPECT_NE(answer.error.find(std::string("for command `") + command + "`"), std::string::npos) << answer.error;
    }
}

TEST_F(ServiceTest, RefusesAddressesHeadersAndRedirectsOutsideTheScope) {
    LoopbackServer server([](const std::string&) {
        return std::string("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/secret\r\nContent-Length: 0\r\n\r\n");
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Any HTTPS address is in scope, but over plain HTTP only this server's own address is.
    start({"https://*", base});

    for (const std::string url : {"http://example.com/", "http://localhost:9001/", "file:///etc/passwd", "ftp://x/"}) {
        EXPECT_FALSE(call("plugin:http|fetch", {{"method", "GET"}, {"url", url}}).ok) << url;
    }
    // A line break in the method or in a header value would add a header line to the request, so
    // fetch refuses it and gives no rid.
    EXPECT_FALSE(call("plugin:http|fetch", {{"method", "GET\r\nX: y"}, {"url", base}}).ok);
    EXPECT_FALSE(call("plugin:http|fetch", {{"method", "GET"}, {"url", base}, {"headers", json::array({json::array({"X", "a\r\nInjected: 1"})})}}).ok);

    // The first address is in scope, so fetch succeeds; the refusal can only come from fetch_send,
    // when the server answers with the redirect.
    const Answer rid = call("plugin:http|fetch", {{"method", "GET"}, {"url", base + "/go"}});
    ASSERT_TRUE(rid.ok);
    const Answer redirected = call("plugin:http|fetch_send", {{"rid", rid.value}});
    EXPECT_FALSE(redirected.ok);  // a redirect never leaves HTTPS
    // A count of 1 covers the refused calls above as well: none of them reached the server.
    EXPECT_EQ(server.requests().size(), 1U);
}

// A database another connection holds locked keeps the SQL service's own thread waiting: the
// call returns at once and is answered once the lock goes.
TEST_F(ServiceTest, ALockedDatabaseDoesNotHoldTheCallingThread) {
    start({});
    const std::string db = "sqlite:till.db";
    ASSERT_TRUE(call("plugin:sql|load", {{"db", db}}).ok);
    ASSERT_TRUE(call("plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE t (v INTEGER)"}}).ok);
    sqlite3* other = nullptr;
    // Opens the same file through a second connection; the name after "sqlite:" is resolved inside
    // env_.sql_folder.
    ASSERT_EQ(sqlite3_open((root_ / "config" / "till.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Not sent through call(), which would wait for an answer that cannot come while this thread
    // holds the lock.
    router_->route(calls_.call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES (1)"}}));
    // Has to be read before the COMMIT, because afterwards the insert may be answered at any
    // moment.
    const bool answered_at_once = calls_.count() > count_;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(answered_at_once);
    const Answer inserted = calls_.wait_for(++count_);
    EXPECT_TRUE(inserted.ok) << inserted.error;
}

TEST_F(ServiceTest, SqlBindsValuesAndEnforcesForeignKeys) {
    start({});
    const std::string db = "sqlite:till.db";
    ASSERT_TRUE(call("plugin:sql|load", {{"db", db}}).ok);
    EXPECT_TRUE(fs::exists(root_ / "config" / "till.db"));
    ASSERT_TRUE(call("plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"}}).ok);
    ASSERT_TRUE(call("plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE c (t_id INTEGER REFERENCES t(id))"}}).ok);

    // Would end the string and drop the table if it were pasted into the SQL text; as a bound
    // value it comes back unchanged in the select below.
    const std::string hostile = "x'); DROP TABLE t; --";
    const Answer inserted = call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t (name) VALUES ($1)"}, {"values", {hostile}}});
    ASSERT_TRUE(inserted.ok) << inserted.error;
    // One row is inserted and it gets id 1, hence the pair of ones.
    EXPECT_EQ(inserted.value, (json{1, 1}));
    const Answer rows = call("plugin:sql|select", {{"db", db}, {"query", "SELECT id, name FROM t WHERE id = ?"}, {"values", {1}}});
    EXPECT_EQ(rows.value, (json{{{"id", 1}, {"name", hostile}}}));

    // No row of t has id 42. SQLite does not enforce foreign keys by default, so this fails only
    // if the service turns them on for its connection.
    EXPECT_FALSE(call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO c VALUES (?)"}, {"values", {42}}}).ok);
    // A query may hold one statement only.
    EXPECT_FALSE(call("plugin:sql|execute", {{"db", db}, {"query", "DELETE FROM t; DELETE FROM c"}}).ok);
    // Refused in turn: no "sqlite:" prefix, a path that climbs out of the folder, an absolute
    // path, and an empty name.
    for (const char* name : {"till.db", "sqlite:../escape.db", "sqlite:/etc/x.db", "sqlite:"}) {
        EXPECT_FALSE(call("plugin:sql|load", {{"db", name}}).ok) << name;
    }
    EXPECT_TRUE(call("plugin:sql|close", {{"db", db}}).ok);
    // After close the database has to be loaded again before it can be queried.
    EXPECT_FALSE(call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1"}}).ok);
}

}  // namespace
