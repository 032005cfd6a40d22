// The GTK 3 + WebKitGTK host: the application handle, native windows, built-in services and
// the builder. Windows, the `app` scheme and the bridge are in gtk_core.h.
#include "host/gtk_core.h"

#include <future>
#include "host/updater/updater_service.h"

namespace tarvo::host {

void register_core_services(AppCore& core);

// --- AppHandle ---

void AppHandle::emit(std::string event, json payload) const {
    // Posting rather than delivering at once lets other threads emit, since the web views may only
    // be touched on the main thread. The lambda keeps its own copy of the core pointer until it
    // has run.
    post_to_main([core = core_, event = std::move(event), payload = std::move(payload)] {
        core->deliver(event, payload, nullptr);
    });
}

void AppHandle::emit_to(std::string label, std::string event, json payload) const {
    post_to_main([core = core_, label = std::move(label), event = std::move(event), payload = std::move(payload)] {
        // The label lives in the lambda, so its address stays valid for the whole delivery; a null
        // target would mean every listening window.
        core->deliver(event, payload, &label);
    });
}

std::vector<std::string> AppHandle::window_labels() const {
    return core_->labels();
}

bool AppHandle::has_window(std::string_view label) const {
    const std::vector<std::string> labels = core_->labels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool AppHandle::destroy_window(std::string label) const {
    // True means only that the window existed when asked. It is destroyed later on the main
    // thread, where the label is looked up again because the window may have gone in between.
    if (!has_window(label)) return false;
    post_to_main([core = core_, label = std::move(label)] {
        if (WindowEntry* entry = core->find(label)) gtk_widget_destroy(GTK_WIDGET(entry->window));
    });
    return true;
}

void AppHandle::exit() const {
    post_to_main([core = core_] { core->quit(); });
}

void AppHandle::restart() const {
    post_to_main([core = core_] { core->restart(); });
}

const ManagedState& AppHandle::state() const {
    return core_->state();
}

void AppHandle::run_on_main(std::function<void()> work) const {
    post_to_main(std::move(work));
}

// Shows the question on the main thread and blocks the caller until it is answered. Call it only
// from another thread while the main loop runs: on the main thread the wait would keep the posted
// dialog from ever opening.
bool AppHandle::ask(std::string title, std::string message, std::string accept, std::string decline) const {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    post_to_main([core = core_, answer, title = std::move(title), message = std::move(message),
                  accept = std::move(accept), decline = std::move(decline)] {
        WindowEntry* main = core->find("main");
        // The texts go through "%s" because GTK reads these arguments as printf formats, and a
        // percent sign in a title would otherwise be taken as a directive.
        GtkWidget* dialog = gtk_message_dialog_new(main != nullptr ? main->window : nullptr, GTK_DIALOG_MODAL,
                                                   GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", title.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), decline.c_str(), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), accept.c_str(), GTK_RESPONSE_ACCEPT);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        // Closing the dialog without choosing a button gives another response, so it counts as
        // declining.
        answer->set_value(response == GTK_RESPONSE_ACCEPT);
    });
    return answered.get();
}

// --- NativeWindow / Window ---

bool NativeWindow::titled() const {
    return gtk_window_get_decorated(GTK_WINDOW(gtk_window_));
}

void NativeWindow::set_level(int level) const {
    gtk_window_set_keep_above(GTK_WINDOW(gtk_window_), level > 0);
}

// Bits are only switched on here: a clear bit leaves the window as it was. For example 65 (bits 0
// and 6) sticks the window to all workspaces and asks taskbar and pager to skip it, while 1 only
// sticks it.
void NativeWindow::set_collection_behaviour(unsigned behaviour) const {
    GtkWindow* window = GTK_WINDOW(gtk_window_);
    if ((behaviour & (1U << 0)) != 0) gtk_window_stick(window);
    if ((behaviour & (1U << 6)) != 0) {
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    }
}

std::optional<NativeWindow> Window::native() const {
    if (gtk_window_ == nullptr || !GTK_IS_WINDOW(gtk_window_)) return std::nullopt;
    return NativeWindow(gtk_window_);
}

namespace services {

Service os() {
    return [](ServiceSetup& setup) { register_os_service(setup.router); };
}
Service shell() {
    return [](ServiceSetup& setup) { register_shell_service(setup.router, setup.env); };
}
Service fs() {
    return [](ServiceSetup& setup) { register_fs_service(setup.router, setup.env); };
}
Service opener() {
    return [](ServiceSetup& setup) { register_opener_service(setup.router, setup.env); };
}
Service http() {
    return [](ServiceSetup& setup) { register_http_service(setup.router, setup.env); };
}
Service sql() {
    return [](ServiceSetup& setup) { register_sql_service(setup.router, setup.env); };
}
Service dialog() {
    return [](ServiceSetup&) {};  // offers no command to the pages
}
Service updater() {
    return [](ServiceSetup& setup) {
        // The handle is copied out because setup lives for one pass of the loop in Builder::run,
        // while the callback below is kept for later events.
        const AppHandle app = setup.app;
        updater::register_updater_service(
            setup.router, updater::config_from(*setup.env.context),
            [app](const std::string& label, const std::string& event, json payload) {
                app.emit_to(label, event, std::move(payload));
            });
    };
}
Service process() {
    return [](ServiceSetup& setup) {
        const AppHandle app = setup.app;
        setup.router.add("plugin:process|restart", [app](InvokeMessage&) { app.restart(); });
    };
}

Service window_state() {
    // Only sets a flag, which open_window reads for each window. Services run before the
    // configured windows open, so those are covered too.
    return [](ServiceSetup& setup) { setup.core.keep_window_state(); };
}

}  // namespace services

// --- Builder ---

Builder& Builder::service(Service service) {
    services_.push_back(std::move(service));
    return *this;
}
Builder& Builder::on_window_ready(std::function<void(const Window&)> hook) {
    // These hooks add up and run in the order given, whereas on_window_event, setup and
    // invoke_handler keep only the last one passed.
    window_ready_.push_back(std::move(hook));
    return *this;
}
Builder& Builder::on_window_event(std::function<void(const AppHandle&, const Window&, WindowEvent)> hook) {
    window_event_ = std::move(hook);
    return *this;
}
Builder& Builder::setup(std::function<void(const AppHandle&)> hook) {
    setup_ = std::move(hook);
    return *this;
}
Builder& Builder::invoke_handler(std::function<bool(InvokeMessage&, const AppHandle&)> handler) {
    invoke_ = std::move(handler);
    return *this;
}

// Services, the command handler and the scheme are in place before the setup hook, and the windows
// open last, so that a page finds its commands when its first script runs. Blocks in gtk_main
// until the core quits; an error means the main loop was never entered.
Result<bool> Builder::run(Context context, const RunOptions& options) {
    // Windows are placed on given monitors (the customer display), which Wayland does not allow
    // a client: X11 (XWayland on a Wayland desktop) first, unless GDK_BACKEND says otherwise.
    if (g_getenv("GDK_BACKEND") == nullptr) gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) {
        return Error{"HOST_NO_DISPLAY", "cannot open the display"};
    }
    // A test's own service and frames on free ports.
    const auto allow = [&context](std::string_view directive, const std::vector<std::string>& extra) {
        if (extra.empty()) return;
        const std::vector<std::string_view> sources(extra.begin(), extra.end());
        context.policy = context.policy.with_sources(directive, sources);
    };
    allow("connect-src", options.extra_connect_sources);
    allow("frame-src", options.extra_frame_sources);
    if (!options.extra_connect_sources.empty() || !options.extra_frame_sources.empty()) {
        // The asset protocol takes the policy when it is built, so it is built again from the same
        // table; otherwise pages would be served without the extra sources.
        context.assets = AssetProtocol(context.assets.table(), context.policy);
    }
    auto core = std::make_shared<AppCore>(std::move(context), state_, options);
    const AppHandle app = core->handle();
    core->window_event = window_event_;
    core->window_ready = window_ready_;
    register_core_services(*core);
    for (const Service& service : services_) {
        ServiceSetup setup{*core, core->router(), core->env(), app};
        service(setup);
    }
    if (invoke_) {
        core->router().set_app_handler([handler = invoke_, app](InvokeMessage& message) { return handler(message, app); });
    }
    core->register_scheme();
    if (setup_) setup_(app);
    for (const WindowConfig& window : core->context().windows) {
        WindowOptions opening;
        opening.label = window.label;
        opening.url = window.url;
        opening.title = window.title;
        opening.width = window.width;
        opening.height = window.height;
        Result<bool> opened = core->open_window(opening);
        if (!opened.ok()) return opened.error();
    }
    // quit() does nothing until this is set, so it comes before gtk_main. An exit asked for in the
    // setup hook is posted work, which waits for the loop and then ends it.
    core->set_running(true);
    gtk_main();
    return true;
}

}  // namespace tarvo::host
