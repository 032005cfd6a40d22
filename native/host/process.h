#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvo::host {

/// Runs a program with its arguments as separate words (no shell), standard output discarded,
/// and waits: its exit status, or nothing when it could not be started or did not exit normally.
[[nodiscard]] std::optional<int> run_and_wait(const std::vector<std::string>& argv);

/// Runs a program and captures its standard output; nothing unless it exits with status 0.
[[nodiscard]] std::optional<std::string> run_and_read(const std::vector<std::string>& argv);

/// Starts a program in a session of its own without waiting for it; it goes on after this
/// process ends. False when it could not be started.
[[nodiscard]] bool start_detached(const std::vector<std::string>& argv);

}  // namespace tarvo::host
