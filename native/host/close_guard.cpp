/*
 * Holds at most one waiting close request per window label and decides from it whether the window
 * closes. request stores an entry under a fresh id; the page's answer and the timer come back with
 * that id, and one that no longer matches is stale. A single mutex guards the map and the id
 * counter.
 */
#include "host/close_guard.h"

namespace tarvo::host {

std::optional<CloseGuard::Answer> CloseGuard::parse_answer(std::string_view text) {
    if (text == "asking") return Answer::Asking;
    if (text == "close") return Answer::Close;
    if (text == "stay") return Answer::Stay;
    return std::nullopt;
}

CloseGuard::Request CloseGuard::request(std::string_view label, bool page_listens) {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(label);
    // The old entry goes as well, so a late answer or timer for its id finds nothing and is stale.
    if (!page_listens || (found != waiting_.end() && !found->second.acknowledged)) {
        if (found != waiting_.end()) waiting_.erase(found);
        return {Verdict::Close};
    }
    // A page already asking the user gets the new request too: it must acknowledge it again,
    // so a page that hung after its first acknowledgement cannot keep the window open.
    const RequestId id = next_id_++;
    waiting_.insert_or_assign(std::string(label), Waiting{id, false});
    return {Verdict::KeepOpen, id};
}

CloseGuard::Verdict CloseGuard::answer(std::string_view label, RequestId id, Answer answer) {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(label);
    if (found == waiting_.end() || found->second.id != id) return Verdict::Stale;
    if (answer == Answer::Asking) {
        // The entry stays, since the final close or stay must still match this id; expire now sees
        // it acknowledged and leaves the window open.
        found->second.acknowledged = true;
        return Verdict::KeepOpen;
    }
    waiting_.erase(found);
    return answer == Answer::Close ? Verdict::Close : Verdict::KeepOpen;
}

CloseGuard::Verdict CloseGuard::expire(std::string_view label, RequestId id) {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(label);
    if (found == waiting_.end() || found->second.id != id || found->second.acknowledged) return Verdict::Stale;
    waiting_.erase(found);
    return Verdict::Close;
}

void CloseGuard::forget(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (const auto found = waiting_.find(label); found != waiting_.end()) waiting_.erase(found);
}

}  // namespace tarvo::host
