#pragma once

#include <chrono>
#include <functional>

#include "host/result.h"
#include "host/updater/updater.h"

namespace tarvo::boot {

/// What the repair update needs: the updater's settings from the application context, the
/// install steps, and the host's restart (which replaces the process).
struct UpdateEnvironment {
    host::updater::UpdaterConfig config;
    host::updater::InstallSteps* steps = nullptr;
    std::function<void()> restart;
};

/// The repair update: installs whatever other version the release server offers, older ones
/// included, then restarts. False when no other version is offered; an error text otherwise,
/// `UPDATE_ALREADY_RUNNING` when a run is in progress. Never answers after a restart.
[[nodiscard]] host::Result<bool> run_update(const UpdateEnvironment& environment);

/// How long the interface has to report that it booted before the watchdog repairs.
inline constexpr std::chrono::seconds kBootGrace{20};

/// Body of the watchdog thread: waits, and runs one repair update when the interface never
/// reported `frontend_ready`. The result is dropped: the boot-failure page offers a retry.
void boot_watchdog_thread(const UpdateEnvironment& environment,
                          const std::function<void(std::chrono::seconds)>& sleep);

}  // namespace tarvo::boot
