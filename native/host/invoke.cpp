/*
 * Delivers at most one answer for each call and builds the host's error strings. Copies of a
 * responder share one heap object; whichever of them flips its atomic flag first hands the answer
 * to the sink, and the shared object's destructor competes for the same flag when the last copy
 * goes away.
 */
#include "host/invoke.h"

#include <atomic>

namespace tarvo::host {

struct Responder::Call {
    explicit Call(Sink s) : sink(std::move(s)) {}
    ~Call() {
        if (!done.exchange(true)) {
            sink(Answer::failure("the command ended without an answer"));
        }
    }
    Sink sink;
    std::atomic<bool> done{false};
};

Responder::Responder(Sink sink) : call_(std::make_shared<Call>(std::move(sink))) {}

bool Responder::answer(Answer answer) const {
    // The exchange sets the flag and reads its old value in one step, so of two threads answering
    // together only one sees false.
    if (call_->done.exchange(true)) {
        return false;
    }
    call_->sink(std::move(answer));
    return true;
}

bool Responder::answered() const {
    return call_->done.load();
}

std::string unknown_command_error(std::string_view command) {
    return "unknown command " + std::string(command);
}

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

std::string permission_error(std::string_view command, std::string_view window_label) {
    return std::string(command) + " not allowed on window \"" + std::string(window_label) + "\"";
}

std::string unsupported_error(std::string_view command) {
    return std::string(command) + " is unsupported on this platform";
}

}  // namespace tarvo::host
