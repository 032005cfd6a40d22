#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/result.h"

namespace tarvo::commands {

/// Code of a malformed command argument; the detail says what is wrong with it. The dispatcher
/// turns it into the host's argument error, which names the key and the command.
inline constexpr const char* kArgumentInvalid = "ARGUMENT_INVALID";

[[nodiscard]] inline host::Error argument_error(std::string detail) {
    return host::Error{kArgumentInvalid, std::move(detail)};
}

/// A string argument (a missing one, passed as null, is refused like any other type).
[[nodiscard]] inline host::Result<std::string> decode_string(const nlohmann::json& value) {
    if (!value.is_string()) {
        return argument_error("expected a string");
    }
    return value.get<std::string>();
}

}  // namespace tarvo::commands
