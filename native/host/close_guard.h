#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo::host {

/// Whether a window's close request goes ahead now or waits for its page. A page that listens to
/// "window:close-requested" answers each request it is sent: first "asking" (it asks the user),
/// then "close" or "stay". The window never depends on a page that cannot answer: a request the
/// page does not acknowledge within the answer timeout closes the window, and so does a second
/// request while the first one is still unacknowledged.
class CloseGuard {
public:
    using RequestId = std::uint64_t;

    enum class Answer { Asking, Close, Stay };
    [[nodiscard]] static std::optional<Answer> parse_answer(std::string_view text);

    /// What to do with the window now: close it, keep it open, or nothing (an
    /// answer or a timer that no longer concerns a waiting request).
    enum class Verdict { Close, KeepOpen, Stale };

    struct Request {
        Verdict verdict;  // Close, or KeepOpen while the page is asked
        RequestId id = 0;  // the id sent to the page, when waiting
    };

    /// A close request of the window; `page_listens` when its page intercepts close requests.
    Request request(std::string_view label, bool page_listens);
    /// The page's answer to request `id`.
    Verdict answer(std::string_view label, RequestId id, Answer answer);
    /// The answer timeout of request `id` ran out.
    Verdict expire(std::string_view label, RequestId id);
    /// The window's page was replaced or the window went away: nothing of it waits any more.
    void forget(std::string_view label);

private:
    struct Waiting {
        RequestId id;
        bool acknowledged;
    };

    std::mutex mutex_;
    RequestId next_id_ = 1;
    std::map<std::string, Waiting, std::less<>> waiting_;
};

}  // namespace tarvo::host
