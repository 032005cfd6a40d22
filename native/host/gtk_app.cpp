// The GTK 3 + WebKitGTK side of the host: windows, the `app` scheme, the bridge and the
// services that need windows (events, windows, web views, process).
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "host/app.h"
#include "host/bridge_script.h"
#include "host/command_router.h"
#include "host/event_hub.h"
#include "host/services.h"
#include "host/window_options.h"
#include "host/window_state.h"

namespace tarvo::host {

using nlohmann::json;

namespace {

constexpr const char* kScheme = "app";
constexpr const char* kOrigin = "app://localhost/";

template <class T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};

void post_to_main(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

std::vector<std::string> own_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

}  // namespace

struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool decorated = true;
    WindowState state;  // last known, for windows whose state is kept
    AppCore* core = nullptr;
};

class AppCore : public std::enable_shared_from_this<AppCore> {
public:
    AppCore(Context context, std::shared_ptr<ManagedState> state, RunOptions options)
        : context_(std::move(context)),
          state_(std::move(state)),
          options_(std::move(options)),
          router_(context_.permissions),
          state_store_(std::filesystem::path(g_get_user_config_dir()) / context_.identity.identifier) {
        env_.context = &context_;
        env_.folders = user_folders();
        env_.launch = launch_detached;
        env_.sql_folder = std::filesystem::path(g_get_user_config_dir()) / context_.identity.identifier;
    }

    AppHandle handle() { return AppHandle(shared_from_this()); }
    CommandRouter& router() { return router_; }
    const ServiceEnv& env() const { return env_; }
    const ManagedState& state() const { return *state_; }
    const Context& context() const { return context_; }
    void keep_window_state() { keep_window_state_ = true; }

    std::function<void(const AppHandle&, const Window&, WindowEvent)> window_event;
    std::vector<std::function<void(const Window&)>> window_ready;

    void register_scheme() {
        WebKitWebContext* web_context = webkit_web_context_get_default();
        webkit_web_context_register_uri_scheme(web_context, kScheme, &AppCore::serve_asset, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
        webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    }

    // --- windows (main thread) ---

    Result<bool> open_window(const WindowOptions& options) {
        if (find(options.label) != nullptr) {
            return Error{"a window labelled \"" + options.label + "\" already exists", {}};
        }
        auto entry = std::make_unique<WindowEntry>();
        entry->label = options.label;
        entry->core = this;
        entry->decorated = options.decorations;

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        std::string scripts = bridge_script(options.label, "linux");
        for (const std::string& extra : options_.extra_document_start_scripts) scripts += "\n" + extra;
        WebKitUserScript* script = webkit_user_script_new(scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        g_signal_connect(content, "script-message-with-reply-received::tarvo", G_CALLBACK(&AppCore::on_bridge_message),
                         entry.get());
        webkit_user_content_manager_register_script_message_handler_with_reply(
            content, std::string(kBridgeHandlerName).c_str(), nullptr);

        entry->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
        g_object_unref(content);
        WebKitSettings* settings = webkit_web_view_get_settings(entry->view);
        webkit_settings_set_enable_developer_extras(settings, dev_build());
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.console_to_stdout);
        g_signal_connect(entry->view, "decide-policy", G_CALLBACK(&AppCore::on_decide_policy), entry.get());
        g_signal_connect(entry->view, "load-changed", G_CALLBACK(&AppCore::on_load_changed), entry.get());

        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        entry->window = GTK_WINDOW(window);
        gtk_window_set_title(entry->window, options.title.c_str());
        gtk_window_set_default_size(entry->window, options.width, options.height);
        gtk_window_set_decorated(entry->window, options.decorations);
        gtk_window_set_resizable(entry->window, options.resizable);
        gtk_window_set_deletable(entry->window, options.closable);
        gtk_window_set_skip_taskbar_hint(entry->window, options.skip_taskbar);
        gtk_window_set_keep_above(entry->window, options.always_on_top);
        gtk_window_set_accept_focus(entry->window, options.focusable);
        gtk_window_set_focus_on_map(entry->window, options.focus && options.focusable);
        if (!options.minimizable) {
            gtk_window_set_type_hint(entry->window, GDK_WINDOW_TYPE_HINT_DIALOG);
        }
        if (options.x && options.y) {
            gtk_window_move(entry->window, *options.x, *options.y);
        }
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(entry->view));

        bool visible = options.visible;
        if (keep_window_state_) {
            if (const std::optional<WindowState> saved = state_store_.load(options.label)) {
                apply_saved_state(*entry, *saved);
                visible = saved->visible;
            }
        }
        g_signal_connect(window, "configure-event", G_CALLBACK(&AppCore::on_configure), entry.get());
        g_signal_connect(window, "window-state-event", G_CALLBACK(&AppCore::on_window_state), entry.get());
        g_signal_connect(window, "focus-in-event", G_CALLBACK(&AppCore::on_focus_in), entry.get());
        g_signal_connect(window, "focus-out-event", G_CALLBACK(&AppCore::on_focus_out), entry.get());
        g_signal_connect(window, "delete-event", G_CALLBACK(&AppCore::on_delete), entry.get());
        g_signal_connect(window, "destroy", G_CALLBACK(&AppCore::on_destroy), entry.get());

        WindowEntry* raw = entry.get();
        {
            std::lock_guard lock(windows_mutex_);
            windows_.push_back(std::move(entry));
        }
        const Window hook_window(raw->label, raw->window);
        for (const auto& hook : window_ready) hook(hook_window);

        webkit_web_view_load_uri(raw->view, page_address(options.url).c_str());
        gtk_widget_show(GTK_WIDGET(raw->view));
        if (visible) {
            gtk_widget_show(window);
        } else {
            gtk_widget_realize(window);
        }
        return true;
    }

    WindowEntry* find(std::string_view label) {
        std::lock_guard lock(windows_mutex_);
        for (const auto& entry : windows_) {
            if (entry->label == label) return entry.get();
        }
        return nullptr;
    }

    std::vector<std::string> labels() const {
        std::lock_guard lock(windows_mutex_);
        std::vector<std::string> out;
        for (const auto& entry : windows_) out.push_back(entry->label);
        return out;
    }

    void deliver(const std::string& event, const json& payload, const std::string* target) {
        for (const EventHub::Delivery& delivery : events_.deliveries(event, target)) {
            WindowEntry* entry = find(delivery.window_label);
            if (entry == nullptr) continue;
            const std::string message = json{{"event", event}, {"payload", payload}, {"ids", delivery.listeners}}.dump();
            webkit_web_view_evaluate_javascript(entry->view, delivery_script(message).c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
        }
    }

    EventHub& events() { return events_; }

    void quit() {
        if (running_) {
            running_ = false;
            gtk_main_quit();
        }
    }
    void set_running(bool running) { running_ = running; }

    [[noreturn]] void restart() {
        std::vector<std::string> args = own_command_line();
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        std::fprintf(stderr, "tarvo: restart failed: %s\n", std::strerror(errno));
        std::_Exit(1);
    }

    static bool dev_build() {
#ifdef TARVO_DEV_BUILD
        return true;
#else
        return false;
#endif
    }

private:
    std::string page_address(const std::string& page) const {
        return dev_build() ? context_.dev_url + page : std::string(kOrigin) + page;
    }

    static void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
        const auto* core = static_cast<AppCore*>(data);
        const AssetAnswer answer = core->context_.assets.answer(webkit_uri_scheme_request_get_path(request));
        GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status),
                                              answer.status == 200 ? "OK" : "Not Found");
        webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        if (answer.content_security_policy) {
            soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
        }
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
    }

    // The main frame stays on the application's pages; frames and links elsewhere are the
    // policy's business, and new windows come only through create_webview_window.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        const auto* entry = static_cast<WindowEntry*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string allowed = dev_build() ? entry->core->context_.dev_url : std::string(kOrigin);
        if (!uri.starts_with(allowed) && !uri.starts_with("about:")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        if (event == WEBKIT_LOAD_COMMITTED) {
            entry->core->events_.forget_window(entry->label);  // a new page has no listeners yet
        }
    }

    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        webkit_script_message_reply_ref(reply);
        JSCContext* js = jsc_value_get_context(value);
        g_object_ref(js);
        Responder responder([reply, js](Answer answer) {
            post_to_main([reply, js, answer = std::move(answer)] {
                if (answer.ok) {
                    JSCValue* text = jsc_value_new_string(js, answer.value.dump().c_str());
                    webkit_script_message_reply_return_value(reply, text);
                    g_object_unref(text);
                } else {
                    webkit_script_message_reply_return_error_message(reply, answer.error.c_str());
                }
                webkit_script_message_reply_unref(reply);
                g_object_unref(js);
            });
        });
        if (!jsc_value_is_string(value)) {
            responder.reject("a bridge message must be JSON text");
            return TRUE;
        }
        char* raw = jsc_value_to_string(value);
        const json message = json::parse(raw, nullptr, false);
        g_free(raw);
        if (!message.is_object() || !message.contains("command") || !message.at("command").is_string()) {
            responder.reject("a bridge message needs a command name");
            return TRUE;
        }
        entry->core->router_.route(InvokeMessage{
            .command = message.at("command").get<std::string>(),
            .args = message.value("args", json::object()),
            .window_label = entry->label,
            .responder = responder,
        });
        return TRUE;
    }

    void notify(WindowEntry& entry, WindowEvent event, const char* name, json payload) {
        payload["label"] = entry.label;
        deliver(name, payload, nullptr);
        // A destroyed window has no native window any more.
        void* native = event == WindowEvent::Destroyed ? nullptr : entry.window;
        if (window_event) window_event(handle(), Window(entry.label, native), event);
    }

    static void apply_saved_state(WindowEntry& entry, const WindowState& saved) {
        gtk_window_set_default_size(entry.window, saved.width, saved.height);
        gtk_window_move(entry.window, saved.x, saved.y);
        gtk_window_set_decorated(entry.window, saved.decorated);
        entry.decorated = saved.decorated;
        if (saved.maximized) gtk_window_maximize(entry.window);
        if (saved.fullscreen) gtk_window_fullscreen(entry.window);
        entry.state = saved;
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(entry->window, &x, &y);
        gtk_window_get_size(entry->window, &width, &height);
        const bool moved = x != entry->state.x || y != entry->state.y;
        const bool resized = width != entry->state.width || height != entry->state.height;
        if (!entry->state.maximized && !entry->state.fullscreen) {
            entry->state.x = x;
            entry->state.y = y;
            entry->state.width = width;
            entry->state.height = height;
        }
        if (moved) entry->core->notify(*entry, WindowEvent::Moved, "window:moved", {{"x", x}, {"y", y}});
        if (resized) {
            entry->core->notify(*entry, WindowEvent::Resized, "window:resized", {{"width", width}, {"height", height}});
        }
        return FALSE;
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        entry->state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        entry->state.visible = (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) == 0;
        return FALSE;
    }

    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->core->notify(*entry, WindowEvent::Focused, "window:focus", json::object());
        return FALSE;
    }

    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->core->notify(*entry, WindowEvent::Blurred, "window:blur", json::object());
        return FALSE;
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->core->notify(*entry, WindowEvent::CloseRequested, "window:close-requested", json::object());
        return FALSE;  // closing goes on: the window is destroyed
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        AppCore* core = entry->core;
        if (core->keep_window_state_ && WindowStateStore::keeps(entry->label)) {
            entry->state.decorated = entry->decorated;
            core->state_store_.save(entry->label, entry->state);
        }
        core->events_.forget_window(entry->label);
        std::unique_ptr<WindowEntry> owned;
        {
            std::lock_guard lock(core->windows_mutex_);
            const auto found = std::find_if(core->windows_.begin(), core->windows_.end(),
                                            [&](const auto& e) { return e.get() == entry; });
            owned = std::move(*found);
            core->windows_.erase(found);
        }
        core->notify(*owned, WindowEvent::Destroyed, "window:destroyed", json::object());
        if (core->labels().empty()) core->quit();
    }

    Context context_;
    std::shared_ptr<ManagedState> state_;
    RunOptions options_;
    CommandRouter router_;
    ServiceEnv env_;
    EventHub events_;
    WindowStateStore state_store_;
    bool keep_window_state_ = false;
    bool running_ = false;
    mutable std::mutex windows_mutex_;
    std::vector<std::unique_ptr<WindowEntry>> windows_;
};

// --- AppHandle ---

void AppHandle::emit(std::string event, json payload) const {
    post_to_main([core = core_, event = std::move(event), payload = std::move(payload)] {
        core->deliver(event, payload, nullptr);
    });
}

void AppHandle::emit_to(std::string label, std::string event, json payload) const {
    post_to_main([core = core_, label = std::move(label), event = std::move(event), payload = std::move(payload)] {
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

// --- NativeWindow / Window ---

bool NativeWindow::titled() const {
    return gtk_window_get_decorated(GTK_WINDOW(gtk_window_));
}

void NativeWindow::set_level(int level) const {
    gtk_window_set_keep_above(GTK_WINDOW(gtk_window_), level > 0);
}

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

// --- services that need windows ---

namespace {

using CoreBody = std::function<Result<json>(AppCore&, const json& args, std::string_view window)>;

ServiceHandler on_core(AppCore& core, CoreBody body) {
    return sync_handler([&core, body = std::move(body)](const json& args, std::string_view window) {
        return body(core, args, window);
    });
}

// The window a call names (`label`), the calling window when it names none.
Result<WindowEntry*> target_window(AppCore& core, const json& args, std::string_view caller) {
    const std::string label = optional_string_arg(args, "label").value_or(std::string(caller));
    WindowEntry* entry = core.find(label);
    if (entry == nullptr) return Error{"window not found: " + label, {}};
    return entry;
}

using WindowBody = std::function<json(AppCore&, WindowEntry&, const json& args)>;

void add_window_command(AppCore& core, const std::string& name, WindowBody body) {
    core.router().add("plugin:window|" + name,
                      on_core(core, [body = std::move(body)](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          return body(c, **entry, args);
                      }));
}

int int_arg(const json& args, std::string_view key) {
    const json& value = required_arg(args, key);
    if (!value.is_number()) throw ServiceArgumentError(key, "expected a number");
    return static_cast<int>(value.get<double>());
}

json monitor_json(GdkMonitor* monitor) {
    if (monitor == nullptr) return nullptr;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model != nullptr ? json(model) : json(nullptr)},
            {"position", {{"x", area.x * scale}, {"y", area.y * scale}}},
            {"size", {{"width", area.width * scale}, {"height", area.height * scale}}},
            {"scaleFactor", scale}};
}

GdkMonitor* primary_monitor(GdkDisplay* display) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return primary != nullptr ? primary : gdk_display_get_monitor(display, 0);
}

void register_window_service(AppCore& core) {
    const auto no_args = [&core](const std::string& name, std::function<json()> body) {
        core.router().add("plugin:window|" + name,
                          on_core(core, [body](AppCore&, const json&, std::string_view) -> Result<json> { return body(); }));
    };
    no_args("get_all_windows", [&core] { return json(core.labels()); });
    no_args("available_monitors", [] {
        GdkDisplay* display = gdk_display_get_default();
        json out = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            out.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        }
        return out;
    });
    no_args("primary_monitor", [] { return monitor_json(primary_monitor(gdk_display_get_default())); });
    add_window_command(core, "current_monitor", [](AppCore&, WindowEntry& w, const json&) {
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
        GdkDisplay* display = gdk_display_get_default();
        return monitor_json(native != nullptr ? gdk_display_get_monitor_at_window(display, native)
                                              : primary_monitor(display));
    });
    add_window_command(core, "scale_factor", [](AppCore&, WindowEntry& w, const json&) {
        return json(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
    });
    add_window_command(core, "title", [](AppCore&, WindowEntry& w, const json&) {
        return json(gtk_window_get_title(w.window) != nullptr ? gtk_window_get_title(w.window) : "");
    });
    add_window_command(core, "is_decorated", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_get_decorated(w.window)));
    });
    add_window_command(core, "is_visible", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.window))));
    });
    add_window_command(core, "is_focused", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_is_active(w.window)));
    });
    add_window_command(core, "is_maximized", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_is_maximized(w.window)));
    });
    add_window_command(core, "is_resizable", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_get_resizable(w.window)));
    });
    for (const auto& [name, flag] : {std::pair{"is_always_on_top", GDK_WINDOW_STATE_ABOVE},
                                     std::pair{"is_fullscreen", GDK_WINDOW_STATE_FULLSCREEN},
                                     std::pair{"is_minimized", GDK_WINDOW_STATE_ICONIFIED}}) {
        add_window_command(core, name, [flag](AppCore&, WindowEntry& w, const json&) {
            GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
            return json(native != nullptr && (gdk_window_get_state(native) & flag) != 0);
        });
    }
    add_window_command(core, "is_closable", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_get_deletable(w.window)));
    });
    add_window_command(core, "is_maximizable", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_get_resizable(w.window)));
    });
    add_window_command(core, "is_minimizable", [](AppCore&, WindowEntry& w, const json&) {
        return json(gtk_window_get_type_hint(w.window) == GDK_WINDOW_TYPE_HINT_NORMAL);
    });
    add_window_command(core, "is_enabled", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(w.window))));
    });
    add_window_command(core, "theme", [](AppCore&, WindowEntry& w, const json&) {
        gboolean dark = FALSE;
        g_object_get(gtk_widget_get_settings(GTK_WIDGET(w.window)), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return json(dark ? "dark" : "light");
    });
    no_args("cursor_position", [] {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return json{{"x", x}, {"y", y}};
    });
    core.router().add("plugin:window|monitor_from_point",
                      on_core(core, [](AppCore&, const json& args, std::string_view) -> Result<json> {
                          return monitor_json(gdk_display_get_monitor_at_point(gdk_display_get_default(),
                                                                               int_arg(args, "x"), int_arg(args, "y")));
                      }));
    const auto position = [](AppCore&, WindowEntry& w, const json&) {
        int x = 0, y = 0;
        gtk_window_get_position(w.window, &x, &y);
        return json{{"x", x}, {"y", y}};
    };
    add_window_command(core, "outer_position", position);
    add_window_command(core, "inner_position", position);
    const auto size = [](AppCore&, WindowEntry& w, const json&) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        return json{{"width", width}, {"height", height}};
    };
    add_window_command(core, "inner_size", size);
    add_window_command(core, "outer_size", size);
    add_window_command(core, "set_position", [](AppCore&, WindowEntry& w, const json& args) {
        gtk_window_move(w.window, int_arg(args, "x"), int_arg(args, "y"));
        return json(nullptr);
    });
    add_window_command(core, "set_size", [](AppCore&, WindowEntry& w, const json& args) {
        const int width = int_arg(args, "width");
        const int height = int_arg(args, "height");
        if (width <= 0 || height <= 0) throw ServiceArgumentError("width", "size must be positive");
        gtk_window_resize(w.window, width, height);
        return json(nullptr);
    });
    add_window_command(core, "show", [](AppCore&, WindowEntry& w, const json&) {
        gtk_widget_show(GTK_WIDGET(w.window));
        return json(nullptr);
    });
    add_window_command(core, "set_focus", [](AppCore&, WindowEntry& w, const json&) {
        gtk_window_present(w.window);
        return json(nullptr);
    });
    add_window_command(core, "internal_toggle_maximize", [](AppCore&, WindowEntry& w, const json&) {
        gtk_window_is_maximized(w.window) ? gtk_window_unmaximize(w.window) : gtk_window_maximize(w.window);
        return json(nullptr);
    });
    // Answered first, then done: the window may be the caller's own.
    const auto later = [](WindowEntry& w, void (*action)(GtkWindow*)) {
        post_to_main([core = w.core, label = w.label, action] {
            if (WindowEntry* entry = core->find(label)) action(entry->window);
        });
        return json(nullptr);
    };
    add_window_command(core, "close", [later](AppCore&, WindowEntry& w, const json&) {
        return later(w, [](GtkWindow* window) { gtk_window_close(window); });
    });
    add_window_command(core, "destroy", [later](AppCore&, WindowEntry& w, const json&) {
        return later(w, [](GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); });
    });
}

void register_webview_service(AppCore& core) {
    core.router().add("plugin:webview|create_webview_window",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowOptions> options = window_options_from_json(required_arg(args, "options"));
                          if (!options.ok()) return options.error();
                          // The outcome arrives as an event to the creating window.
                          post_to_main([&c, options = *options, caller = std::string(caller)] {
                              Result<bool> opened = c.open_window(options);
                              if (opened.ok()) {
                                  c.deliver("window:created", {{"label", options.label}}, &caller);
                              } else {
                                  c.deliver("window:error", {{"label", options.label}, {"error", opened.error().message()}},
                                            &caller);
                              }
                          });
                          return json(nullptr);
                      }));
    core.router().add("plugin:webview|get_all_webviews",
                      on_core(core, [](AppCore& c, const json&, std::string_view) -> Result<json> { return json(c.labels()); }));
    // The web view fills its window.
    core.router().add("plugin:webview|webview_position",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          return json{{"x", 0}, {"y", 0}};
                      }));
    core.router().add("plugin:webview|webview_size",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          int width = 0, height = 0;
                          gtk_window_get_size((*entry)->window, &width, &height);
                          return json{{"width", width}, {"height", height}};
                      }));
    core.router().add("plugin:webview|set_webview_zoom",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          const json& value = required_arg(args, "value");
                          if (!value.is_number() || value.get<double>() <= 0) {
                              throw ServiceArgumentError("value", "expected a positive number");
                          }
                          webkit_web_view_set_zoom_level((*entry)->view, value.get<double>());
                          return json(nullptr);
                      }));
}

void register_event_service(AppCore& core) {
    core.router().add("plugin:event|listen", on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          return json(c.events().listen(caller, string_arg(args, "event")));
                      }));
    core.router().add("plugin:event|unlisten", on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          const json& id = required_arg(args, "eventId");
                          if (!id.is_number_unsigned()) throw ServiceArgumentError("eventId", "expected a listener id");
                          c.events().unlisten(caller, id.get<EventHub::ListenerId>());
                          return json(nullptr);
                      }));
    core.router().add("plugin:event|emit", on_core(core, [](AppCore& c, const json& args, std::string_view) -> Result<json> {
                          c.deliver(string_arg(args, "event"), args.value("payload", json(nullptr)), nullptr);
                          return json(nullptr);
                      }));
    core.router().add("plugin:event|emit_to", on_core(core, [](AppCore& c, const json& args, std::string_view) -> Result<json> {
                          const std::string target = string_arg(args, "target");
                          c.deliver(string_arg(args, "event"), args.value("payload", json(nullptr)), &target);
                          return json(nullptr);
                      }));
}

void register_core_services(AppCore& core) {
    register_app_service(core.router(), core.env());
    register_path_service(core.router(), core.env());
    register_event_service(core);
    register_window_service(core);
    register_webview_service(core);
}

}  // namespace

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
    return [](ServiceSetup&) {};  // its commands come with the update client
}
Service process() {
    return [](ServiceSetup& setup) {
        const AppHandle app = setup.app;
        setup.router.add("plugin:process|restart", [app](InvokeMessage&) { app.restart(); });
    };
}

Service window_state() {
    return [](ServiceSetup& setup) { setup.core.keep_window_state(); };
}

}  // namespace services

// --- Builder ---

Builder& Builder::service(Service service) {
    services_.push_back(std::move(service));
    return *this;
}
Builder& Builder::on_window_ready(std::function<void(const Window&)> hook) {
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

Result<bool> Builder::run(Context context, const RunOptions& options) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return Error{"HOST_NO_DISPLAY", "cannot open the display"};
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
    core->set_running(true);
    gtk_main();
    return true;
}

}  // namespace tarvo::host
