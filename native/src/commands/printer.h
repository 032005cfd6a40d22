#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

#include "host/result.h"

namespace tarvo::printer {

/// A printer that takes raw data on a TCP port.
struct NetworkTarget {
    std::string host;
    std::uint16_t port = 0;
};

/// A CUPS destination, by name.
struct SystemTarget {
    std::string queue;
};

/// Where a job goes: JSON `{"kind": "network", "host", "port"}` or `{"kind": "system", "queue"}`.
using PrintTarget = std::variant<NetworkTarget, SystemTarget>;

/// Decoders of the `print_raw` arguments. They only read the JSON value (a missing argument may
/// be passed as null, which both refuse), so a bad call is refused before any work starts; they
/// fail with commands::kArgumentInvalid.
[[nodiscard]] host::Result<PrintTarget> decode_print_target(const nlohmann::json& value);
[[nodiscard]] host::Result<std::vector<std::uint8_t>> decode_print_bytes(
    const nlohmann::json& value);

/// Sends `bytes` unchanged to the printer. Blocking (bounded by the transport's time limits):
/// run it on the blocking pool. Fails with exactly one of the PRINTER_* codes.
[[nodiscard]] host::Result<std::nullptr_t> print_raw(const PrintTarget& target,
                                                     const std::vector<std::uint8_t>& bytes);

/// The CUPS queues the printer settings can offer. Blocking: run it on the blocking pool.
[[nodiscard]] host::Result<std::vector<std::string>> list_system_printers();

}  // namespace tarvo::printer
