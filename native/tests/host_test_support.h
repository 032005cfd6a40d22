#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "host/invoke.h"

namespace tarvo::host::testing {

/// Calls answered synchronously, collected in order.
class Calls {
public:
    InvokeMessage call(std::string command, nlohmann::json args, std::string window = "main") {
        return {std::move(command), std::move(args), std::move(window),
                Responder([this](Answer answer) { answers.push_back(std::move(answer)); })};
    }
    std::vector<Answer> answers;
};

/// Calls answered from any thread; tests wait for the answers they expect.
class AsyncCalls {
public:
    InvokeMessage call(std::string command, nlohmann::json args) {
        return {std::move(command), std::move(args), "main", Responder([this](Answer answer) {
                    std::lock_guard lock(mutex_);
                    answers_.push_back(std::move(answer));
                    changed_.notify_all();
                })};
    }
    /// The `count`th answer, once it has come.
    Answer wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answers_.size() >= count; });
        return answers_.at(count - 1);
    }
    [[nodiscard]] std::size_t count() {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

}  // namespace tarvo::host::testing
