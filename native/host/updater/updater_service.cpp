/*
 * Connects the interface's check and install commands to the Updater. The two handlers share one
 * state object: a successful check stores its offer there, and an install is accepted only for
 * that stored version. Each accepted request builds its own Updater on a separate thread and
 * answers through the responder. A mutex guards the stored offer, and an atomic flag lets one
 * install run at a time.
 */
#include "host/updater/updater_service.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvo::host::updater {

namespace {

using nlohmann::json;

// Shared ownership by the handlers and their threads keeps this alive while work is under way. The
// first three fields are set before the commands are registered and not reassigned here, so they
// are read without the mutex.
struct ServiceState {
    UpdaterConfig config;
    EmitTo emit_to;
    std::shared_ptr<InstallSteps> steps;
    std::mutex mutex;
    std::optional<UpdateInfo> offered;  // from the last check
    std::atomic<bool> installing{false};
};

// The url, signature and size stay on the host side. A missing date is sent as an explicit null.
json describe(const UpdateInfo& update) {
    return {{"version", update.version},
            {"currentVersion", update.current_version},
            {"date", update.date ? json(*update.date) : json(nullptr)},
            {"body", update.body}};
}

json describe(const DownloadEvent& event) {
    switch (event.kind) {
        case DownloadEvent::Kind::Started:
            return {{"event", "Started"},
                    {"data", event.content_length ? json{{"contentLength", *event.content_length}} : json::object()}};
        case DownloadEvent::Kind::Progress:
            return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
        case DownloadEvent::Kind::Finished:
            break;
    }
    return {{"event", "Finished"}, {"data", json::object()}};
}

// Network work runs on a thread of its own; the responder answers from there.
template <class Work>
void off_main_thread(const Responder& responder, Work work) {
    // The thread is detached, so the work must own what it uses; the responder is copied in for
    // that reason. An exception leaving a thread would end the process, so it becomes a rejection.
    std::thread([responder, work = std::move(work)]() mutable {
        try {
            work(responder);
        } catch (const std::exception& e) {
            responder.reject(std::string("UPDATE_FAILED: ") + e.what());
        }
    }).detach();
}

}  // namespace

void register_updater_service(CommandRouter& router, UpdaterConfig config, EmitTo emit_to,
                              std::shared_ptr<InstallSteps> steps) {
    auto state = std::make_shared<ServiceState>();
    state->config = std::move(config);
    state->emit_to = std::move(emit_to);
    state->steps = std::move(steps);

    router.add("plugin:updater|check", [state](InvokeMessage& message) {
        off_main_thread(message.responder, [state](const Responder& responder) {
            Result<Updater> updater = Updater::create(state->config, is_newer);
            if (!updater) {
                responder.reject(updater.error().message());
                return;
            }
            Result<std::optional<UpdateInfo>> offered = updater->check();
            if (!offered) {
                responder.reject(offered.error().message());
                return;
            }
            // The offer is stored before the answer goes out, so an install request that follows
            // finds it. A check that finds nothing clears the earlier offer, while a failed check
            // returns above and leaves it.
            std::lock_guard lock(state->mutex);
            state->offered = *offered;
            responder.resolve(*offered ? describe(**offered) : json(nullptr));
        });
    });

    router.add("plugin:updater|download_and_install", [state](InvokeMessage& message) {
        const std::string version = string_arg(message.args, "version");
        const std::string channel = string_arg(message.args, "channel");
        std::optional<UpdateInfo> update;
        {
            std::lock_guard lock(state->mutex);
            update = state->offered;
        }
        // If a later check has replaced 1.2.0 with 1.3.0, a request for 1.2.0 is refused; the
        // caller gets the version it named or nothing.
        if (!update || update->version != version) {
            message.responder.reject("UPDATE_NOT_CHECKED: check for version " + version + " first");
            return;
        }
        // Reads and sets the flag in one step, so two requests cannot both find it clear.
        if (state->installing.exchange(true)) {
            message.responder.reject("UPDATE_ALREADY_RUNNING");
            return;
        }
        off_main_thread(message.responder, [state, update = *update, channel,
                                            window = message.window_label](const Responder& responder) {
            // The destructor clears the flag on each way out of the work, exceptions included;
            // otherwise one failed install would block later ones.
            struct ClearInstalling {
                ServiceState& state;
                ~ClearInstalling() { state.installing.store(false); }
            } clear_on_exit{*state};
            Result<Updater> updater = Updater::create(state->config, is_newer);
            if (!updater) {
                responder.reject(updater.error().message());
                return;
            }
            const Result<Done> installed = updater->download_and_install(
                update, [&](const DownloadEvent& event) { state->emit_to(window, channel, describe(event)); },
                *state->steps);
            if (!installed) {
                responder.reject(installed.error().message());
                return;
            }
            responder.resolve(nullptr);
        });
    });
}

}  // namespace tarvo::host::updater
