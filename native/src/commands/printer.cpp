/*
 * Turns the JSON arguments of a print call into typed values and passes jobs and listings on to
 * the transports. The two decoders stand apart from the printing: their failures are argument
 * errors, and `print_raw` expects values already decoded. The kind of target chosen while decoding
 * becomes the variant's alternative, which later selects the network or the CUPS path. Exceptions
 * from the transports stop here and become printer codes.
 */
#include "commands/printer.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "commands/arguments.h"
#include "commands/cups_queue.h"
#include "commands/network_printer.h"
#include "commands/printer_errors.h"

namespace tarvo::printer {
namespace {

using commands::argument_error;
using nlohmann::json;

/// An unsigned integer no larger than `max`; floats, negatives and other types are refused.
std::optional<std::uint64_t> unsigned_up_to(const json& value, std::uint64_t max) {
    // The library keeps a number as unsigned or signed depending on how it was made, so a
    // non-negative value can arrive as either. The unsigned test comes first because
    // `is_number_integer` is true for both.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= max) {
            return n;
        }
    } else if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
        if (n >= 0 && static_cast<std::uint64_t>(n) <= max) {
            return static_cast<std::uint64_t>(n);
        }
    }
    return std::nullopt;
}

// The pointer leads into `object` and is valid only while that lives unchanged. A key holding JSON
// null gives a non-null pointer, so callers test the type as well.
const json* field(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

host::Result<PrintTarget> decode_network(const json& object) {
    const json* host = field(object, "host");
    if (host == nullptr || !host->is_string()) {
        return argument_error("a network target needs a string `host`");
    }
    const json* port = field(object, "port");
    // Port 0 decodes without error; `print_to_network` later answers it as an invalid address.
    const std::optional<std::uint64_t> number =
        port == nullptr ? std::nullopt
                        : unsigned_up_to(*port, std::numeric_limits<std::uint16_t>::max());
    if (!number) {
        return argument_error("a network target needs a `port` from 0 to 65535");
    }
    return PrintTarget{
        NetworkTarget{host->get<std::string>(), static_cast<std::uint16_t>(*number)}};
}

host::Result<PrintTarget> decode_system(const json& object) {
    const json* queue = field(object, "queue");
    if (queue == nullptr || !queue->is_string()) {
        return argument_error("a system target needs a string `queue`");
    }
    // The queue-name rule is not applied here: a malformed name comes back from `print_to_queue`
    // as a printer code, not as an argument error.
    return PrintTarget{SystemTarget{queue->get<std::string>()}};
}

}  // namespace

host::Result<PrintTarget> decode_print_target(const json& value) {
    if (!value.is_object()) {
        return argument_error("the target must be an object");
    }
    const json* kind = field(value, "kind");
    // A `kind` of another JSON type compares unequal instead of throwing, so it falls through to
    // the last error.
    if (kind != nullptr && *kind == "network") {
        return decode_network(value);
    }
    if (kind != nullptr && *kind == "system") {
        return decode_system(value);
    }
    return argument_error("the target's `kind` must be \"network\" or \"system\"");
}

host::Result<std::vector<std::uint8_t>> decode_print_bytes(const json& value) {
    if (!value.is_array()) {
        return argument_error("the bytes must be an array");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const json& element : value) {
        // One bad element refuses the whole array: 256, -1 and 1.0 all fail.
        const std::optional<std::uint64_t> byte = unsigned_up_to(element, 255);
        if (!byte) {
            return argument_error("every byte must be an integer from 0 to 255");
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

host::Result<std::nullptr_t> print_raw(const PrintTarget& target,
                                       const std::vector<std::uint8_t>& bytes) {
    try {
        if (const auto* network = std::get_if<NetworkTarget>(&target)) {
            return print_to_network(network->host, network->port, bytes);
        }
        return print_to_queue(std::get<SystemTarget>(target).queue, bytes);
    } catch (...) {
        // A worker that ends abnormally has left the job in an unknown state.
        return printer_error(kWriteFailed);
    }
}

host::Result<std::vector<std::string>> list_system_printers() {
    try {
        return list_queues();
    } catch (...) {
        return printer_error(kQueueUnavailable);
    }
}

}  // namespace tarvo::printer
