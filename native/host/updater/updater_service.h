#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "host/command_router.h"
#include "host/updater/updater.h"

namespace tarvo::host::updater {

/// Sends `event` with `payload` to the window `label` only.
using EmitTo = std::function<void(const std::string& label, const std::string& event, nlohmann::json payload)>;

/// The interface's updater commands, offering only newer versions:
/// - `plugin:updater|check` answers null or {version, currentVersion, date, body};
/// - `plugin:updater|download_and_install` {version, channel} installs the version the last
///   check offered, reporting {event: Started|Progress|Finished, data} on the event `channel`
///   to the calling window. The interface restarts afterwards.
/// Both work off the main thread and answer when done.
void register_updater_service(CommandRouter& router, UpdaterConfig config, EmitTo emit_to,
                              std::shared_ptr<InstallSteps> steps = std::make_shared<InstallSteps>());

}  // namespace tarvo::host::updater
