#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/result.h"

namespace tarvo::process {

/// Codes of a run that did not give an exit status.
inline constexpr const char* kStartFailed = "START_FAILED";
inline constexpr const char* kWriteFailed = "WRITE_FAILED";
inline constexpr const char* kTimedOut = "TIMED_OUT";
inline constexpr const char* kWaitFailed = "WAIT_FAILED";

struct ToolRun {
    /// The program (found through PATH) and its arguments, passed as separate words.
    std::vector<std::string> argv;
    /// Bytes for the tool's standard input; without them the tool reads /dev/null.
    std::optional<std::span<const std::uint8_t>> input;
    /// The whole run, writing and reading included; past it the tool is killed.
    std::chrono::milliseconds limit{5000};
};

struct ToolOutput {
    /// Exit status, or -1 when a signal ended the tool.
    int status = -1;
    /// Everything the tool wrote to its standard output (standard error is discarded).
    std::string out;
};

/// Runs a command-line tool to its end under the C locale, so that its messages are the English
/// texts callers look for. The tool inherits no descriptor besides its three standard streams,
/// and it is always reaped: after a failed write and after its time limit (it is then killed).
[[nodiscard]] host::Result<ToolOutput> run_tool(const ToolRun& run);

}  // namespace tarvo::process
