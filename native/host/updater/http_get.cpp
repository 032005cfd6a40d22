/*
 * Runs one blocking GET through libcurl and passes the response to the caller's two callbacks.
 * Header lines and body pieces reach static handlers that share one Transfer on the stack of
 * http_get. The caller's header callback is held back until the first body piece, or until the
 * transfer ends without one, so that it sees the final response and not a followed redirect. A
 * callback that answers false marks the transfer abandoned; the body handler then makes libcurl
 * stop, and http_get still answers the status instead of an error.
 */
#include "host/updater/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace tarvo::host::updater {

namespace {

// State for a single http_get call. The pointers are borrowed and stay valid because the call
// blocks until libcurl is finished.
struct Transfer {
    CURL* curl = nullptr;
    const OnHeaders* on_headers = nullptr;
    const OnChunk* on_chunk = nullptr;
    std::optional<std::uint64_t> content_length;
    bool headers_done = false;
    bool abandoned = false;
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts digits only and the whole text: `1234` gives 1234, while `12, 12`, an empty text or a
// number beyond 64 bits gives no value.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// Headers arrive one line at a time; a new status line (after a redirect) starts over.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A redirect's length must not pass for that of the final response, which may not state
        // one.
        transfer->content_length.reset();
        return line.size();
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        // Header names are case-insensitive. The lambda takes unsigned char because tolower is
        // undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "content-length") {
            transfer->content_length = decimal(trim(line.substr(colon + 1)));
        }
    }
    // libcurl fails the transfer unless the full size is returned, so ignored lines are
    // acknowledged too.
    return line.size();
}

// Reports the headers on the first call only; later calls just repeat whether the transfer may go
// on.
bool headers_complete(Transfer& transfer) {
    if (!transfer.headers_done) {
        transfer.headers_done = true;
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        transfer.abandoned = !(*transfer.on_headers)(status, transfer.content_length);
    }
    return !transfer.abandoned;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!headers_complete(*transfer)) {
        return 0;
    }
    transfer->abandoned = !(*transfer->on_chunk)(std::string_view(data, size * count));
    // Taking 0 bytes of a non-empty piece makes libcurl end with CURLE_WRITE_ERROR, which http_get
    // tells apart through `abandoned`.
    return transfer->abandoned ? 0 : size * count;
}

// Called by libcurl at least once a second, whether or not data flows.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::atomic<bool>*>(user);
    return stop->load() ? 1 : 0;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

Result<long> http_get(const std::string& url, const HttpGetLimits& limits, const OnHeaders& on_headers,
                      const OnChunk& on_chunk) {
    // The static makes libcurl's global setup run once per process, even with concurrent first
    // calls. A failure is remembered, and later calls answer the error too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlCleanup> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        return Error{"UPDATE_NETWORK", "the HTTP client did not start"};
    }
    Transfer transfer{.curl = curl.get(), .on_headers = &on_headers, .on_chunk = &on_chunk,
                      .content_length = std::nullopt, .headers_done = false, .abandoned = false};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, limits.total_timeout_seconds);
    // Less than 1 byte per second for `stall_seconds` ends the transfer, which bounds a hanging
    // one even with no total timeout.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_text);
    if (limits.stop != nullptr) {
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, limits.stop);
        // libcurl leaves the progress callback uncalled unless this is switched to 0.
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(curl.get());
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        return Error{"UPDATE_NETWORK", "the transfer was stopped: the application is closing"};
    }
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.abandoned)) {
        return Error{"UPDATE_NETWORK", error_text[0] != '\0' ? error_text : curl_easy_strerror(code)};
    }
    headers_complete(transfer);  // a response without a body still reports its headers
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // HTTP failures are not errors here: a 404 is answered as 404, and the caller must check it.
    return status;
}

}  // namespace tarvo::host::updater
