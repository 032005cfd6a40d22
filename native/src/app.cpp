/*
 * Assembles the application and runs its event loop: `run` creates the context, the shared objects
 * and the services, registers the hooks and blocks until the loop ends. Set-up binds the event
 * sink to the application handle, then starts two detached threads, one for the boot watchdog and
 * one for the install location check. Commands from windows go to the dispatcher with pointers to
 * the same runtime, event sink and managed state. Once the loop ends, the stop flag is raised
 * before the runtime shuts down.
 */
#include "app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app_events.h"
#include "boot_watchdog.h"
#include "context/context.h"
#include "dispatch.h"
#include "host/display_window_level.h"
#include "install_location_linux.h"
#include "lan_display/lan_display.h"
#include "runtime.h"

namespace tarvo {

namespace {

namespace level = host::display_window_level;

// The static lives until the process ends, so the raw pointer that `run` stores in the update
// environment stays valid for the detached watchdog thread even after `run` has returned.
host::updater::InstallSteps& install_steps() {
    static host::updater::InstallSteps steps;
    return steps;
}

/// Native events to the interface, over the application handle once it exists.
class HostAppEvents final : public AppEvents {
public:
    void bind(const host::AppHandle& app) {
        std::lock_guard lock(mutex_);
        app_ = app;
    }
    // An event emitted before `bind` is dropped, not queued.
    void emit_to_main(std::string_view event, const nlohmann::json& payload) override {
        std::lock_guard lock(mutex_);
        if (app_) app_->emit_to("main", std::string(event), payload);
    }

private:
    // Guards `app_`, which set-up writes on one thread while others may be emitting.
    std::mutex mutex_;
    std::optional<host::AppHandle> app_;
};

}  // namespace

void raise_display_window(const host::Window& window) {
    if (!level::is_display_window_label(window.label())) return;
    const std::optional<host::NativeWindow> native = window.native();
    if (!native) return;
    // The label alone does not decide: the title bar counts too, and that is known only from the
    // native window. Level and behaviour are then set together or not at all.
    if (level::should_raise(window.label(), native->titled())) {
        native->set_level(level::kDisplayWindowLevel);
        native->set_collection_behaviour(level::kDisplayWindowBehaviour);
    }
}

void on_main_window_event(const host::AppHandle& app, const host::Window& window, host::WindowEvent event) {
    // Events of other windows end here, so destroying one of them, as the loop below does, does
    // not start this teardown again.
    if (event != host::WindowEvent::Destroyed || window.label() != "main") return;
    if (const std::shared_ptr<lan::LanDisplay> lan = app.state().get<lan::LanDisplay>()) {
        lan->stop_lan_server();  // tablets lose their server with the till window
    }
    for (const std::string& label : app.window_labels()) {
        if (label != "main") app.destroy_window(label);  // a window already gone is skipped
    }
}

namespace {

// Both threads are detached and share nothing but the handle and the update flags.
template <class Body>
void start_detached_thread(Body body) {
    // `std::thread` throws when the system cannot supply a thread. The process then aborts, so the
    // application does not run on without its watchdog or location check.
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "tarvo: failed to spawn thread: %s\n", e.what());
        std::abort();
    }
}

}  // namespace

void setup_hook(const host::AppHandle& app) {
    // Dereferenced without a test: an `UpdateEnvironment` must be managed before this hook runs,
    // as `run` does.
    const std::shared_ptr<boot::UpdateEnvironment> repair = app.state().get<boot::UpdateEnvironment>();
    // Assigned before the watchdog thread starts, because `run_update` calls it there without a
    // lock, and calling an empty `std::function` would throw.
    repair->restart = [app] { app.restart(); };
    start_detached_thread([repair] {
        boot::boot_watchdog_thread(*repair, [](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); });
    });
    // The version is copied into the closure, so this thread shares nothing with the repair
    // environment.
    start_detached_thread([app, version = repair->config.current_version] {
        install_location::LinuxInstallPlatform platform(
            [app](const install_location::DialogTexts& texts) {
                return app.ask(texts.title, texts.message, texts.accept, texts.decline);
            },
            [app] { app.exit(); });
        install_location::check_install_location(platform, version);
    });
}

void run(const host::RunOptions& options, const std::function<host::Result<host::Context>()>& make_context) {
    // The context comes first here: the LAN display state serves its embedded files.
    host::Context context = context::create_on_own_thread(make_context);
    auto runtime = std::make_shared<Runtime>();
    auto events = std::make_shared<HostAppEvents>();
    auto lan_assets = std::make_shared<const host::AssetProtocol>(context.assets);
    // The repair update runs on the blocking pool, which closing waits for: its transfers stop.
    auto closing = std::make_shared<std::atomic<bool>>(false);
    // Read now, because `builder.run` later receives the context by move.
    host::updater::UpdaterConfig repair_config = host::updater::config_from(context);
    repair_config.stopping = closing;
    auto repair = std::make_shared<boot::UpdateEnvironment>(boot::UpdateEnvironment{
        .config = std::move(repair_config),
        .steps = &install_steps(),
        .restart = {},  // set once the application handle exists
    });
    // The deleter holds a reference to `lan_assets`, so the assets outlive the display built from
    // their catalogue, whoever releases the display last.
    auto lan = std::shared_ptr<lan::LanDisplay>(new lan::LanDisplay(lan::catalog_of(*lan_assets)),
                                                [lan_assets](lan::LanDisplay* display) { delete display; });

    host::Builder builder;
    builder.service(host::services::os())
        .service(host::services::shell())
        .service(host::services::fs())
        .service(host::services::opener())
        .service(host::services::http())
        .service(host::services::sql())
        .on_window_ready(raise_display_window)  // the display-window-level plug-in
        .service(host::services::dialog())
        .service(host::services::updater())
        .service(host::services::process())
        .service(host::services::window_state())
        .manage(lan)
        .manage(repair)
        .manage(runtime)
        .manage(std::static_pointer_cast<AppEvents>(events))
        .on_window_event(on_main_window_event)
        .setup([events](const host::AppHandle& app) {
            // Comes before `setup_hook`, so the handle is in place by the time the background
            // threads start.
            events->bind(app);
            setup_hook(app);
        })
        .invoke_handler([runtime, events](host::InvokeMessage& message, const host::AppHandle& app) {
            // The raw pointers stay valid because this handler's captures share ownership of the
            // runtime and the event sink.
            const CallContext call{.window_label = message.window_label,
                                   .runtime = runtime.get(),
                                   .events = events.get(),
                                   .state = &app.state()};
            return dispatch_command(message, call);
        });

    const host::Result<bool> ran = builder.run(std::move(context), options);
    if (!ran.ok()) {
        std::fprintf(stderr, "tarvo: running the application failed: %s\n", ran.error().message().c_str());
        std::exit(1);
    }
    // Raised before `shutdown`, which waits for the blocking pool: in the other order a running
    // transfer would not be told to stop while closing waits for it.
    closing->store(true);
    runtime->shutdown();
}

}  // namespace tarvo
