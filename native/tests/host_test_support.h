#pragma once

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

}  // namespace tarvo::host::testing
