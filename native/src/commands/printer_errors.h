#pragma once

#include "host/result.h"

namespace tarvo::printer {

/// The five answers of a failed print or listing; the command's error string is the code alone.
inline constexpr const char* kQueueInvalid = "PRINTER_QUEUE_INVALID";
inline constexpr const char* kAddressInvalid = "PRINTER_ADDRESS_INVALID";
inline constexpr const char* kUnreachable = "PRINTER_UNREACHABLE";
inline constexpr const char* kWriteFailed = "PRINTER_WRITE_FAILED";
inline constexpr const char* kQueueUnavailable = "PRINTER_QUEUE_UNAVAILABLE";

[[nodiscard]] inline host::Error printer_error(const char* code) {
    return host::Error{code, {}};
}

}  // namespace tarvo::printer
