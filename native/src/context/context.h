#pragma once

#include <functional>

#include "host/context.h"
#include "host/result.h"

namespace tarvo::context {

/// The application's context, from what the build embedded.
[[nodiscard]] host::Result<host::Context> generate();

/// Exit status of a process whose context could not be created.
inline constexpr int kContextFailureStatus = 101;

/// Creates the context on a thread of its own with an 8 MiB stack. On failure it writes one line
/// on standard error and ends the process with `kContextFailureStatus`.
[[nodiscard]] host::Context create_on_own_thread(
    const std::function<host::Result<host::Context>()>& factory = generate);

}  // namespace tarvo::context
