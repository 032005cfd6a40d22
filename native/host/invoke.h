#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tarvo::host {

/// The one answer to a call: a JSON result or a plain error string. Results keep the order of
/// their keys as the command wrote them (a plain `json` result arrives with its keys sorted).
struct Answer {
    bool ok = true;
    nlohmann::ordered_json value;  // the result when ok
    std::string error;             // the error string otherwise

    static Answer success(nlohmann::ordered_json result) { return {true, std::move(result), {}}; }
    static Answer failure(std::string message) { return {false, nullptr, std::move(message)}; }
};

/// Answers one call exactly once. Copies share the call: the first answer wins and later ones
/// are ignored; when the last copy goes away unanswered (a task that ended abnormally) the call
/// is rejected, so a page's promise never waits forever.
class Responder {
public:
    using Sink = std::function<void(Answer)>;

    explicit Responder(Sink sink);

    /// False when the call was already answered.
    bool answer(Answer answer) const;
    bool resolve(nlohmann::ordered_json result) const { return answer(Answer::success(std::move(result))); }
    bool reject(std::string message) const { return answer(Answer::failure(std::move(message))); }
    [[nodiscard]] bool answered() const;

private:
    struct Call;
    std::shared_ptr<Call> call_;
};

/// One call from a page: the command, its arguments, the calling window and its answer.
struct InvokeMessage {
    std::string command;
    nlohmann::json args;
    std::string window_label;
    Responder responder;
};

/// The host's own error texts, so that every caller sees the same wording.
[[nodiscard]] std::string unknown_command_error(std::string_view command);
[[nodiscard]] std::string argument_error(std::string_view command, std::string_view key,
                                         std::string_view reason);
[[nodiscard]] std::string permission_error(std::string_view command, std::string_view window_label);
[[nodiscard]] std::string unsupported_error(std::string_view command);

}  // namespace tarvo::host
