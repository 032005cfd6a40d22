#pragma once

#include "command_table.h"

namespace tarvo {

/// The application's own commands.
[[nodiscard]] const CommandTable& app_commands();

/// The invoke handler of the application: false when the name is not one of its commands (the
/// host then answers with its unknown-command error).
bool dispatch_command(host::InvokeMessage& message, const CallContext& context);

}  // namespace tarvo
