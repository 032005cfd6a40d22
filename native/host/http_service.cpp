// The HTTP client service on libcurl: fetch (prepare, get an id), fetch_send (perform, answer
// the head), fetch_read_body, fetch_cancel, fetch_cancel_body. Every address, redirects
// included, must be inside the HTTP scope.
#include <curl/curl.h>
#include <glib.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "host/services.h"

namespace tarvo::host {

namespace {

using nlohmann::json;

// Makes binary data fit into a JSON string, which must be valid text: the bytes "Hi" become
// "SGk=". The length is passed along, so zero bytes inside the data are kept. GLib allocates the
// text, which is copied and then released with g_free.
std::string to_base64(const std::string& bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

// One request from fetch until its body is read or it is cancelled. It is shared between the
// thread that routes calls and the transfer's thread. The request fields are filled in before it
// is shared and only read afterwards; `cancelled` is atomic because one thread sets it while the
// other polls it; the mutex guards the private fields.
struct Exchange {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    std::atomic<bool> cancelled{false};
    bool sent = false;  // on the thread that routes calls
    std::string response_body;  // the transfer's until it has ended, then the reader's

    /// Answers `reader` with the body once the transfer has ended: at once when it has, else
    /// when it ends.
    void read_body_when_done(Responder reader) {
        {
            // The test and the storing of the reader share one lock. Otherwise the transfer could
            // end between them, and end() would find no reader to answer.
            std::lock_guard lock(mutex_);
            if (!ended_) {
                reader_.emplace(std::move(reader));
                return;
            }
        }
        // Answered without the lock, which is fine once `ended_` is set: the transfer no longer
        // writes the body, and the failure does not change.
        answer(reader);
    }
    /// The transfer has ended; `failure` tells how when it failed.
    void end(std::optional<std::string> failure) {
        // The waiting reader is moved out under the lock and answered after it is released, so the
        // responder never runs while the mutex is held.
        std::optional<Responder> waiting;
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            failure_ = std::move(failure);
            waiting.swap(reader_);
        }
        if (waiting) answer(*waiting);
    }

private:
    // Must only run after `ended_` is set, because it reads the body and the failure without
    // locking. After a failure the part of the body that did arrive is dropped, and the reader
    // gets the error alone.
    void answer(const Responder& reader) const {
        if (failure_) {
            reader.reject(*failure_);
        } else {
            reader.resolve(to_base64(response_body));
        }
    }

    std::mutex mutex_;
    bool ended_ = false;
    std::optional<std::string> failure_;
    // One slot is enough: fetch_read_body takes the exchange out of the client, so a second reader
    // cannot reach it.
    std::optional<Responder> reader_;
};

// The table of requests by id. Entries are shared pointers, so taking one out does not destroy an
// exchange that a running transfer still uses. The mutex guards the table and the counter, not the
// exchanges themselves.
class HttpClient {
public:
    explicit HttpClient(UrlScope scope) : scope_(std::move(scope)) {}

    const UrlScope& scope() const { return scope_; }

    // Ids count up from 1 and are not given out again, so a late call with an old id cannot reach
    // a newer request.
    std::uint64_t add(std::shared_ptr<Exchange> exchange) {
        std::lock_guard lock(mutex_);
        const std::uint64_t rid = next_rid_++;
        exchanges_.emplace(rid, std::move(exchange));
        return rid;
    }
    std::shared_ptr<Exchange> find(std::uint64_t rid) {
        std::lock_guard lock(mutex_);
        const auto found = exchanges_.find(rid);
        return found == exchanges_.end() ? nullptr : found->second;
    }
    // Unlike find, this also removes the entry, so later calls with the same id get null.
    std::shared_ptr<Exchange> take(std::uint64_t rid) {
        std::lock_guard lock(mutex_);
        const auto found = exchanges_.find(rid);
        if (found == exchanges_.end()) return nullptr;
        std::shared_ptr<Exchange> out = found->second;
        exchanges_.erase(found);
        return out;
    }

private:
    UrlScope scope_;
    std::mutex mutex_;
    std::uint64_t next_rid_ = 1;
    std::map<std::uint64_t, std::shared_ptr<Exchange>> exchanges_;
};

std::uint64_t rid_arg(const json& args) {
    const json& rid = required_arg(args, "rid");
    if (!rid.is_number_unsigned()) throw ServiceArgumentError("rid", "expected a request id");
    return rid.get<std::uint64_t>();
}

// Tells whether the text is a token as HTTP defines it for methods and header names: "GET" is one,
// "GET /x" is not, because of the space. Colons and line breaks are refused as well. The character
// is taken as unsigned because isalnum is undefined for negative values.
bool is_token(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

// The head of the last response. The body is not here: it goes straight into
// Exchange::response_body.
struct Performed {
    long status = 0;
    std::string status_text;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
};

// libcurl calls this once for each piece of the body, so the data is appended. Returning any other
// number than the one received would make libcurl abort the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* performed = static_cast<Performed*>(user);
    // libcurl passes one header line at a time, with its line ending and without a terminating
    // zero, so the length must be given.
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.starts_with("HTTP/")) {  // a new response (after a redirect): start over
        performed->headers.clear();
        // The reason follows the second space: in "HTTP/1.1 404 Not Found" the spaces are at 8 and
        // 12, which leaves "Not Found". Without a second space, as in "HTTP/1.1 200", the text is
        // empty.
        const std::size_t second = line.find(' ', line.find(' ') + 1);
        performed->status_text = second == std::string::npos ? "" : line.substr(second + 1);
    } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
        // Only the first colon separates, so "Date: 10:30" gives "Date" and, once the leading
        // blank is removed, "10:30". A value of nothing but blanks becomes empty, and the blank
        // line that ends the head has no colon and is skipped.
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        performed->headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

// libcurl opens its sockets without close-on-exec; a program started during a download must
// not keep the connection.
curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
    // The flag is set as the socket is created. Setting it afterwards would leave a moment in
    // which another thread could start a program that inherits the socket.
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

// A non-zero result makes libcurl abort the transfer. libcurl calls this regularly, also while no
// data arrives, so a cancelled request stops soon but not at once.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(user)->cancelled.load() ? 1 : 0;
}

Result<Performed> perform(Exchange& exchange) {
    // At the first request, not at registration: that is when libcurl is loaded (curl_on_demand.cpp).
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // The handle is released on every way out of this function. If the global start failed, the
    // pointer is null and the request ends with the error below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(initialised ? curl_easy_init() : nullptr,
                                                             curl_easy_cleanup);
    if (!curl) return Error{"cannot start an HTTP request", {}};
    Performed performed;
    curl_slist* headers = nullptr;
    // libcurl copies each line into the list, so the temporary string may go. The list itself is
    // not copied and must last until the transfer has ended.
    for (const auto& [name, value] : exchange.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, exchange.url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    // CURLOPT_CUSTOMREQUEST changes only the word that is sent. Without CURLOPT_NOBODY libcurl
    // would wait for a body that a HEAD response never has.
    if (exchange.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (exchange.body) {
        // libcurl keeps this pointer and does not copy the data, so the exchange's body must stay
        // unchanged until the transfer ends. The explicit size lets a body with zero bytes in it
        // go out whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, exchange.body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body->size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects stay on HTTPS (always inside the scope); plain HTTP never comes from a redirect.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange.response_body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &performed);
    // Progress calls are off by default, and without this on_progress would never run and a cancel
    // would have no effect on a running transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &exchange);
    // Keeps libcurl from using signals for its timeouts, which would not work well here, where
    // transfers run on threads of their own.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    // Limits connecting only. There is no limit on the whole transfer, so a long download is not
    // cut off.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    const CURLcode code = curl_easy_perform(c);
    // Freed before the first return that follows, so success, failure and cancelling all release
    // the list.
    curl_slist_free_all(headers);
    // Tested before the result code, because a cancelled transfer otherwise shows up as a general
    // abort error. A cancel that comes just as the transfer completes is also reported as
    // cancelled.
    if (exchange.cancelled.load()) return Error{"request cancelled", {}};
    if (code != CURLE_OK) return Error{std::string("HTTP request failed: ") + curl_easy_strerror(code), {}};
    char* effective = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &performed.status);
    // The address after redirects. The text belongs to the curl handle, so it is copied before the
    // handle is released. A status such as 404 is a normal result here, not an error.
    performed.url = effective != nullptr ? effective : exchange.url;
    return performed;
}

}  // namespace

void register_http_service(CommandRouter& router, const ServiceEnv& env) {
    // Each handler below holds a share of the client, so it lives as long as the router keeps any
    // of them.
    auto client = std::make_shared<HttpClient>(env.context->scopes.http);

    router.add("plugin:http|fetch", sync_handler([client](const json& args, std::string_view) -> Result<json> {
                   auto exchange = std::make_shared<Exchange>();
                   exchange->method = string_arg(args, "method");
                   exchange->url = string_arg(args, "url");
                   if (!is_token(exchange->method)) return Error{"invalid HTTP method " + exchange->method, {}};
                   // The scope is checked before the exchange is stored, and fetch_send relies on
                   // that: it sends what it finds under the id without checking the address again.
                   if (!client->scope().allows(exchange->url)) return Error{"url not allowed: " + exchange->url, {}};
                   const json& headers = args.value("headers", json::array());
                   for (const json& header : headers) {
                       if (!header.is_array() || header.size() != 2 || !header[0].is_string() || !header[1].is_string()) {
                           throw ServiceArgumentError("headers", "expected [name, value] pairs");
                       }
                       const std::string name = header[0], value = header[1];
                       // Name and value are later joined into one header line, so a line break in
                       // either would start another header. The token test already excludes one
                       // from the name.
                       if (!is_token(name) || value.find_first_of("\r\n") != std::string::npos) {
                           return Error{"invalid header " + name, {}};
                       }
                       exchange->headers.emplace_back(name, value);
                   }
                   if (const std::optional<std::string> body = optional_string_arg(args, "body")) {
                       gsize length = 0;
                       // The page sends the body as base64, since JSON cannot carry raw bytes.
                       // When the argument is absent, `body` stays unset and perform sends none.
                       guchar* bytes = g_base64_decode(body->c_str(), &length);
                       exchange->body.emplace(reinterpret_cast<const char*>(bytes), length);
                       g_free(bytes);
                   }
                   // Nothing has gone over the network yet; the id is what fetch_send,
                   // fetch_read_body and the cancel commands expect as `rid`.
                   return json(client->add(std::move(exchange)));
               }));
    router.add("plugin:http|fetch_send", [client](InvokeMessage& message) {
        const std::uint64_t rid = rid_arg(message.args);
        std::shared_ptr<Exchange> exchange = client->find(rid);
        // An exchange is sent at most once. It stays in the table after sending, so that
        // fetch_read_body and fetch_cancel can still find it.
        if (!exchange || exchange->sent) {
            message.responder.reject("unknown or already sent request " + std::to_string(rid));
            return;
        }
        exchange->sent = true;
        // The exchange waits on the network: it must not hold the window's thread.
        std::thread([exchange, rid, responder = message.responder] {
            // The thread holds its own share of the exchange, so a cancel that removes it from the
            // table does not free it during the transfer. The responder is a copy, because the
            // message may be gone by then.
            Result<Performed> performed = perform(*exchange);
            // Called on success and on failure, so that a reader already waiting is always
            // answered. perform returns only when the whole body is in, so the head, too, is
            // answered after the transfer has ended.
            exchange->end(performed.ok() ? std::nullopt : std::optional(performed.error().message()));
            if (!performed.ok()) {
                responder.reject(performed.error().message());
                return;
            }
            // The headers become a list of [name, value] pairs, which keeps their order and
            // repeated names.
            responder.resolve({{"status", performed->status},
                               {"statusText", performed->status_text},
                               {"url", performed->url},
                               {"headers", performed->headers},
                               {"rid", rid}});
        }).detach();
    });
    // The body is read once, after the transfer has written all of it.
    router.add("plugin:http|fetch_read_body", [client](InvokeMessage& message) {
        const std::uint64_t rid = rid_arg(message.args);
        const std::shared_ptr<Exchange> found = client->find(rid);
        // Checked with find, which leaves the entry in place, so asking too early does not lose a
        // request that can still be sent.
        if (!found || !found->sent) {
            message.responder.reject("unknown or unsent request " + std::to_string(rid));
            return;
        }
        // Taking the entry out makes a second read fail as unknown. From then on fetch_cancel
        // cannot find the request either.
        client->take(rid)->read_body_when_done(message.responder);
    });
    const auto cancel = [client](const json& args, std::string_view) -> Result<json> {
        // Setting the flag stops a running transfer at its next progress call, and removing the
        // entry keeps an unsent one from being sent. An unknown id is no error, so cancelling
        // twice or after the body was read also answers null.
        if (std::shared_ptr<Exchange> exchange = client->take(rid_arg(args))) exchange->cancelled = true;
        return json(nullptr);
    };
    router.add("plugin:http|fetch_cancel", sync_handler(cancel));
    router.add("plugin:http|fetch_cancel_body", sync_handler(cancel));
}

}  // namespace tarvo::host
