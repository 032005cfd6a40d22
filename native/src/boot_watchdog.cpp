#include "boot_watchdog.h"

#include <atomic>

#include "frontend_ready.h"

namespace tarvo::boot {

namespace {

std::atomic<bool> update_running{false};

// Clears the running flag when a run ends without a restart.
struct RunningFlag {
    ~RunningFlag() { update_running.store(false); }
};

}  // namespace

host::Result<bool> run_update(const UpdateEnvironment& environment) {
    if (update_running.exchange(true)) {
        return host::Error{"UPDATE_ALREADY_RUNNING", {}};
    }
    const RunningFlag clear_on_exit;
    auto updater = host::updater::Updater::create(environment.config, host::updater::versions_differ);
    if (!updater) {
        return updater.error();
    }
    auto offered = updater->check();
    if (!offered) {
        return offered.error();
    }
    if (!offered->has_value()) {
        return false;
    }
    const auto installed =
        updater->download_and_install(**offered, [](const host::updater::DownloadEvent&) {}, *environment.steps);
    if (!installed) {
        return installed.error();
    }
    environment.restart();
    return true;  // only where the restart hook returns (tests): in the application it does not
}

void boot_watchdog_thread(const UpdateEnvironment& environment,
                          const std::function<void(std::chrono::seconds)>& sleep) {
    sleep(kBootGrace);
    if (frontend_ready()) {
        return;
    }
    (void)run_update(environment);
}

}  // namespace tarvo::boot
