#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace tarvo::printer {

/// 1 to 127 bytes of ASCII letters, digits and `-` `.` `:` `@` `_`, not starting with `-`; the
/// name is taken exactly as given (no trimming), so it can never read as an option of a tool.
[[nodiscard]] bool is_valid_queue_name(std::string_view name);

/// How long the CUPS tools may take. A scheduler that hangs must not hold a print job forever.
struct CupsLimits {
    std::chrono::milliseconds submit{10000};  // `lp`, from start to exit, the data included
    std::chrono::milliseconds query{5000};    // each `lpstat` and `cancel`
    std::chrono::milliseconds round_pause{250};
    int watch_rounds = 12;
};

/// Sends `bytes` as a raw job to the CUPS queue `queue`, then watches it for a short while so
/// that a printer that reports itself offline is answered PRINTER_UNREACHABLE (and the job is
/// cancelled) rather than left to print hours later.
[[nodiscard]] host::Result<std::nullptr_t> print_to_queue(const std::string& queue,
                                                          std::span<const std::uint8_t> bytes,
                                                          const CupsLimits& limits = {});

/// The CUPS destinations: names that pass the queue-name rule, ascending by byte, once each.
[[nodiscard]] host::Result<std::vector<std::string>> list_queues(const CupsLimits& limits = {});

}  // namespace tarvo::printer
