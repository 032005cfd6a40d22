#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "app_events.h"
#include "context/context.h"
#include "dispatch.h"
#include "host/display_window_level.h"
#include "lan_display/lan_display.h"
#include "runtime.h"

namespace tarvo {

namespace {

namespace level = host::display_window_level;

/// Native events to the interface, over the application handle once it exists.
class HostAppEvents final : public AppEvents {
public:
    void bind(const host::AppHandle& app) {
        std::lock_guard lock(mutex_);
        app_ = app;
    }
    void emit_to_main(std::string_view event, const nlohmann::json& payload) override {
        std::lock_guard lock(mutex_);
        if (app_) app_->emit_to("main", std::string(event), payload);
    }

private:
    std::mutex mutex_;
    std::optional<host::AppHandle> app_;
};

}  // namespace

void raise_display_window(const host::Window& window) {
    if (!level::is_display_window_label(window.label())) return;
    const std::optional<host::NativeWindow> native = window.native();
    if (!native) return;
    if (level::should_raise(window.label(), native->titled())) {
        native->set_level(level::kDisplayWindowLevel);
        native->set_collection_behaviour(level::kDisplayWindowBehaviour);
    }
}

void on_main_window_event(const host::AppHandle& app, const host::Window& window, host::WindowEvent event) {
    if (event != host::WindowEvent::Destroyed || window.label() != "main") return;
    if (const std::shared_ptr<lan::LanDisplay> lan = app.state().get<lan::LanDisplay>()) {
        lan->stop_lan_server();  // tablets lose their server with the till window
    }
    for (const std::string& label : app.window_labels()) {
        if (label != "main") app.destroy_window(label);  // a window already gone is skipped
    }
}

void setup_hook(const host::AppHandle&) {
    // The boot watchdog and the install-location check start here, each on a detached thread
    // with its own clone of the handle, once their modules exist.
}

void run(const host::RunOptions& options) {
    // The context comes first here: the LAN display state serves its embedded files.
    host::Context context = context::create_on_own_thread();
    auto runtime = std::make_shared<Runtime>();
    auto events = std::make_shared<HostAppEvents>();
    auto lan_assets = std::make_shared<const host::AssetProtocol>(context.assets);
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
        .manage(runtime)
        .manage(std::static_pointer_cast<AppEvents>(events))
        .on_window_event(on_main_window_event)
        .setup([events](const host::AppHandle& app) {
            events->bind(app);
            setup_hook(app);
        })
        .invoke_handler([runtime, events](host::InvokeMessage& message, const host::AppHandle& app) {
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
    runtime->shutdown();
}

}  // namespace tarvo
