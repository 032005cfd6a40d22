#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/invoke.h"
#include "host/managed_state.h"
#include "host/result.h"

namespace tarvo {

class AppEvents;
class Runtime;

/// What a command body may use besides its JSON arguments. Everything it points to lives as
/// long as the process.
struct CallContext {
    std::string window_label;  // the calling window
    Runtime* runtime = nullptr;
    AppEvents* events = nullptr;
    const host::ManagedState* state = nullptr;
};

/// A command's outcome: its JSON result (keys in the order the command wrote them) or its
/// command error (a plain string).
using CommandResult = host::Result<nlohmann::ordered_json>;
[[nodiscard]] inline CommandResult command_error(std::string message) {
    return host::Error{std::move(message), {}};
}

/// Where a body runs: to completion on the delivering thread, as a task of the asynchronous
/// runtime, or as a task of its blocking pool (bodies that wait on devices or processes).
enum class Runs { Inline, Task, BlockingTask };

/// Raised by argument decoding; answered with the host's argument error.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsIntegerVector : std::false_type {};
template <class T>
struct IsIntegerVector<std::vector<T>> : std::is_integral<T> {};

/// nlohmann converts numbers with a cast (300 becomes a byte of 44, 2.5 an integer of 2):
/// integers are range-checked here instead.
template <class T>
T checked_get(const nlohmann::json& value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (!value.is_number_integer()) {
            throw std::invalid_argument("expected an integer, got " + std::string(value.type_name()));
        }
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                              : std::in_range<T>(value.get<std::int64_t>());
        if (!fits) {
            throw std::invalid_argument("integer " + value.dump() + " out of range");
        }
        return value.get<T>();
    } else if constexpr (IsIntegerVector<T>::value) {
        if (!value.is_array()) {
            throw std::invalid_argument("expected an array, got " + std::string(value.type_name()));
        }
        T out;
        out.reserve(value.size());
        for (const nlohmann::json& item : value) {
            out.push_back(checked_get<typename T::value_type>(item));
        }
        return out;
    } else {
        return value.get<T>();
    }
}

}  // namespace detail

/// A type whose module decodes it with a function `host::Result<T> decode(const json&)` names
/// that function here, one line per type:
///   template <> struct ArgDecoder<printer::PrintTarget> {
///       static constexpr auto decode = &printer::decode_print_target;
///   };
/// Types without a specialisation decode with nlohmann's `get<T>()` (any `from_json`).
template <class T>
struct ArgDecoder {};

namespace detail {

template <class T>
concept HasArgDecoder = requires(const nlohmann::json& value) {
    { ArgDecoder<T>::decode(value) } -> std::same_as<host::Result<T>>;
};

/// Reads one argument with its module's decoder or nlohmann's `get<T>()`, so any type with a `from_json` decodes. An
/// optional argument is absent when its key is missing or null.
template <class T>
T decode_argument(const nlohmann::json& args, std::string_view key, std::string_view command) {
    const bool present = args.is_object() && args.contains(key);
    if constexpr (IsOptional<T>::value) {
        if (!present || args.at(key).is_null()) {
            return std::nullopt;
        }
        return decode_argument<typename T::value_type>(args, key, command);
    } else {
        if (!present) {
            throw ArgumentError(host::argument_error(command, key, "missing required key"));
        }
        if constexpr (HasArgDecoder<T>) {
            host::Result<T> decoded = ArgDecoder<T>::decode(args.at(key));
            if (!decoded.ok()) {
                const host::Error& error = decoded.error();
                throw ArgumentError(host::argument_error(command, key, error.detail.empty() ? error.code : error.detail));
            }
            return std::move(decoded).value();
        } else {
            try {
                return checked_get<T>(args.at(key));
            } catch (const nlohmann::json::exception& e) {
                throw ArgumentError(host::argument_error(command, key, e.what()));
            } catch (const std::invalid_argument& e) {
                throw ArgumentError(host::argument_error(command, key, e.what()));
            }
        }
    }
}

}  // namespace detail

/// A module's result as a command's: its value as JSON, or its error's message.
template <class T>
[[nodiscard]] CommandResult as_command_result(host::Result<T> result) {
    if (!result.ok()) {
        return command_error(result.error().message());
    }
    return nlohmann::ordered_json(std::move(result).value());
}

/// One row of a command table.
struct CommandRow {
    std::string_view name;
    Runs runs = Runs::Inline;
    bool main_window_only = false;
    /// The answer to another window; empty: the host's permission error.
    std::string_view not_main_window_error;
    /// Decodes the arguments and runs the body; throws ArgumentError before the body runs.
    std::function<CommandResult(const nlohmann::json& args, const CallContext&)> run;
    /// The answer when the body throws; empty: a generic text naming the command.
    std::string_view failure_error;
};

/// Makes a row: `command(name, runs, {keys...}, body)`. The body is a plain function (or a
/// captureless lambda with `+`) taking the call context and one typed parameter per key, in the
/// order of the keys; each key is decoded from the JSON arguments in that order.
template <class... Args>
CommandRow command(std::string_view name, Runs runs,
                   std::array<std::string_view, sizeof...(Args)> keys,
                   CommandResult (*body)(const CallContext&, Args...)) {
    return CommandRow{
        .name = name,
        .runs = runs,
        .main_window_only = false,
        .not_main_window_error = {},
        .run =
            [name, keys, body](const nlohmann::json& args, const CallContext& context) {
                return [&]<std::size_t... I>(std::index_sequence<I...>) {
                    // Braced initialisation decodes left to right and stops at the first error.
                    std::tuple<std::decay_t<Args>...> decoded{
                        detail::decode_argument<std::decay_t<Args>>(args, keys[I], name)...};
                    return body(context, std::move(std::get<I>(decoded))...);
                }(std::index_sequence_for<Args...>{});
            },
        .failure_error = {},
    };
}

/// Refuses the row's command to every window but `main`, before its arguments are read, with
/// `refusal` or else the host's permission error.
[[nodiscard]] CommandRow main_window_only(CommandRow row, std::string_view refusal = {});
/// Sets the answer given when the row's body throws.
[[nodiscard]] CommandRow on_failure(CommandRow row, std::string_view error);

/// A fixed set of commands, looked up by exact name (length first, then the whole name).
class CommandTable {
public:
    explicit CommandTable(std::vector<CommandRow> rows);

    [[nodiscard]] const CommandRow* find(std::string_view name) const;

    /// Runs or starts the named command and reports true, or reports false (and leaves the
    /// message untouched) when the name is not in the table. Every handled call is answered
    /// exactly once, by the row's body, its error, the argument error or its failure answer.
    bool dispatch(host::InvokeMessage& message, const CallContext& context) const;

private:
    std::vector<CommandRow> rows_;
    std::vector<std::vector<std::size_t>> by_length_;  // name length -> rows of that length
};

/// Runs one row's body and answers the call.
void run_and_answer(const CommandRow& row, const host::InvokeMessage& message,
                    const CallContext& context);

}  // namespace tarvo
