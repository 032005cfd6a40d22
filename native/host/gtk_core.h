/*
 * Runs the GTK windows that show the application's pages and carries messages between them and the
 * host. AppCore owns a WindowEntry per window; signal handlers get the raw entry and reach the
 * core through it. A page's call enters at on_bridge_message, passes the router and is answered by
 * a posted reply, while events go the other way through deliver to the listeners the hub names.
 * Window work belongs on the main thread, which other threads reach through post_to_main. The
 * scheme and services must be set up before open_window.
 */
#pragma once

// The GTK side of the host, shared by its two translation units only (never include it
// elsewhere: it brings GTK and WebKit in).
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "host/app.h"
#include "host/bridge_script.h"
#include "host/close_guard.h"
#include "host/command_router.h"
#include "host/event_hub.h"
#include "host/executable.h"
#include "host/services.h"
#include "host/window_options.h"
#include "host/window_state.h"

namespace tarvo::host {

using nlohmann::json;

inline constexpr const char* kScheme = "app";
// Starts with kScheme and must change with it. Page addresses are built on it and navigations are
// checked against it as a prefix, so the closing slash matters.
inline constexpr const char* kOrigin = "app://localhost/";
inline constexpr const char* kCloseRequestedEvent = "window:close-requested";
/// How long a page has to acknowledge a close request before the window closes anyway.
inline constexpr guint kCloseAnswerTimeoutMs = 3000;

/// Runs `work` on the main thread, later (never at once, even when called from there).
inline void post_to_main(std::function<void()> work) {
    // GLib owns the heap copy: the callback runs once, since it returns G_SOURCE_REMOVE, and the
    // destroy notify then deletes it. The priority is above the usual idle one, so posted work
    // need not wait until the loop has nothing else to do.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The kernel ends each argument with a NUL byte, and empty arguments are kept: a, NUL, NUL, b, NUL
// splits into "a", "" and "b". The list is empty when the file cannot be read.
inline std::vector<std::string> own_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        // Without a final NUL the rest is the last argument and start jumps to the end; npos + 1
        // would wrap to 0 and begin again.
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

// One window and its page. Signal handlers hold its address, so it lives on the heap, where it
// stays put while the window list grows, until on_destroy releases it.
struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool decorated = true;
    WindowState state;  // last known, for windows whose state is kept
    AppCore* core = nullptr;
    std::string bridge_secret;             // carried by every message of the page's own bridge
    bool foreign_message_logged = false;  // a flood of foreign messages is told once
};

// Must be owned by a shared_ptr, because handle() calls shared_from_this. The scheme, timers and
// some posted work hold plain pointers to it, so it must outlive the main loop.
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
        // The label is the key for find, for events and for saved state, so a duplicate is refused
        // before anything is created.
        if (find(options.label) != nullptr) {
            return Error{"a window labelled \"" + options.label + "\" already exists", {}};
        }
        const std::optional<std::string> secret = new_bridge_secret();
        if (!secret) return Error{"no random bytes for the bridge of window \"" + options.label + "\"", {}};
        auto entry = std::make_unique<WindowEntry>();
        entry->label = options.label;
        entry->core = this;
        entry->decorated = options.decorations;
        entry->bridge_secret = *secret;

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        std::string scripts = bridge_script(options.label, "linux", entry->bridge_secret);
        for (const std::string& extra : options_.extra_document_start_scripts) scripts += "\n" + extra;
        // The top frame only, and only on the application's own pages.
        const std::string own_pages = page_address("*");
        const gchar* const allow_list[] = {own_pages.c_str(), nullptr};
        WebKitUserScript* script = webkit_user_script_new(scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        // Connected before the handler is registered, so that no message arrives unheard. The part
        // after the colons must equal the registered handler name, or this signal does not fire
        // for it.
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
        g_signal_connect(entry->view, "web-process-terminated", G_CALLBACK(&AppCore::on_web_process_terminated),
                         entry.get());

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
        // A position counts only when both coordinates are given; otherwise placing the window is
        // left to the window manager.
        if (options.x && options.y) {
            gtk_window_move(entry->window, *options.x, *options.y);
        }
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(entry->view));

        bool visible = options.visible;
        // A saved state overrides the position, size, decorations and visibility asked for in the
        // options; without one the options stand.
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

        // The entry is listed before the hooks run, so that they can find the window by its label.
        // The lock is let go first, because find takes the same non-recursive mutex. The page
        // starts loading only after the hooks.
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
            // Realizing creates the native window without showing it, so a hidden window can still
            // be handled as one.
            gtk_widget_realize(window);
        }
        return true;
    }

    // Null for an unknown label. The lock covers the search, not the later use of the entry:
    // on_destroy frees entries on the main thread, so only code running there may use the pointer.
    WindowEntry* find(std::string_view label) {
        std::lock_guard lock(windows_mutex_);
        for (const auto& entry : windows_) {
            if (entry->label == label) return entry.get();
        }
        return nullptr;
    }

    // Returns copies, so that any thread can go on using the labels after the lock is released,
    // even if a window closes meanwhile.
    std::vector<std::string> labels() const {
        std::lock_guard lock(windows_mutex_);
        std::vector<std::string> out;
        for (const auto& entry : windows_) out.push_back(entry->label);
        return out;
    }

    // Main thread only, as it runs script in the web views. Each listening window gets one message
    // with the ids of all its listeners for the event, not one per listener; a window that is no
    // longer listed is skipped. The script's result is not waited for.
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

    /// The page's answer to a close request of its own window.
    Result<bool> answer_close_request(const std::string& label, CloseGuard::RequestId id, CloseGuard::Answer answer) {
        // The guard decides whether the id still belongs to a waiting request. Only a Close
        // verdict destroys the window; any verdict other than Stale is a success for the page,
        // including one that keeps the window open.
        const CloseGuard::Verdict verdict = close_guard_.answer(label, id, answer);
        if (verdict == CloseGuard::Verdict::Stale) {
            return Error{"no close request " + std::to_string(id) + " waits for an answer", {}};
        }
        if (verdict == CloseGuard::Verdict::Close) destroy_later(label);
        return true;
    }

    void quit() {
        // The flag keeps gtk_main_quit from being called outside the main loop or twice, for
        // instance when an exit is followed by the last window closing.
        if (running_) {
            running_ = false;
            gtk_main_quit();
        }
    }
    void set_running(bool running) { running_ = running; }

    [[noreturn]] void restart() {
        std::vector<std::string> args = own_command_line();
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change from here on. execv also
        // needs the null pointer at the end.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The installed path, not /proc/self/exe: after an update that names the old, deleted file.
        const std::filesystem::path& installed = installed_executable();
        execv(installed.empty() ? "/proc/self/exe" : installed.c_str(), argv.data());
        // Reached only when execv fails, since on success the new program has replaced this one.
        // _Exit then ends the process without running destructors or exit handlers.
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
        // g_bytes_new copies the body, so WebKit can read the stream after answer has gone out of
        // scope.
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

    // Every navigation, a frame's included (WebKit does not say here which frame navigates),
    // stays on the application's pages or a test's own frame origins; new windows come only
    // through create_webview_window.
    bool extra_frame_source(const std::string& uri) const {
        // The added slash makes the whole origin match: a source ending in port 81 does not also
        // admit port 8123.
        return std::any_of(options_.extra_frame_sources.begin(), options_.extra_frame_sources.end(),
                           [&](const std::string& source) { return uri.starts_with(source + "/"); });
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        const auto* entry = static_cast<WindowEntry*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // FALSE leaves the decision to WebKit's default handling, while TRUE says it was settled
        // here, which is why each ignore is followed by TRUE.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string allowed = dev_build() ? entry->core->context_.dev_url : std::string(kOrigin);
        if (!uri.starts_with(allowed) && !uri.starts_with("about:") && !entry->core->extra_frame_source(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        // Done at commit, not when loading finishes: by then scripts of the new page may have
        // registered listeners, which this would wipe out.
        if (event == WEBKIT_LOAD_COMMITTED) entry->core->forget_page(entry->label);  // a new page has no listeners yet
    }

    // A crashed page answers nothing: the next close goes ahead at once.
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                          : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                              : "was ended";
        std::fprintf(stderr, "tarvo: the page of \"%s\" %s\n", entry->label.c_str(), why);
        entry->core->forget_page(entry->label);
    }

public:
    // Drops both things tied to the current page, its listeners and its close request. They go
    // together because a new, crashed or destroyed page can no longer answer for the old one.
    void forget_page(const std::string& label) {
        events_.forget_window(label);
        close_guard_.forget(label);
    }

    // Later, on the main thread: the window may be the one whose signal is being handled.
    void destroy_later(const std::string& label) {
        post_to_main([this, label] {
            if (WindowEntry* entry = find(label)) gtk_widget_destroy(GTK_WIDGET(entry->window));
        });
    }

    void expire_close_request_later(const std::string& label, CloseGuard::RequestId id) {
        struct Timer {
            AppCore* core;
            std::string label;
            CloseGuard::RequestId id;
        };
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, kCloseAnswerTimeoutMs,
            [](gpointer data) -> gboolean {
                const auto* timer = static_cast<Timer*>(data);
                // The timer is not cancelled when the page answers, so the guard is asked whether
                // this request still has to close the window. The id goes along so that it can
                // tell this request from a later one of the same window.
                if (timer->core->close_guard_.expire(timer->label, timer->id) == CloseGuard::Verdict::Close) {
                    std::fprintf(stderr, "tarvo: the page of \"%s\" did not answer its close request; closing\n",
                                 timer->label.c_str());
                    timer->core->destroy_later(timer->label);
                }
                return G_SOURCE_REMOVE;
            },
            new Timer{this, label, id}, [](gpointer data) { delete static_cast<Timer*>(data); });
    }

private:

    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        // Every frame of the page may post here; only the top frame's bridge knows the secret.
        char* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        // A value that is not a string is read as empty text, so it takes the same path as any
        // other unusable message.
        BridgeMessage message = read_bridge_message(raw != nullptr ? raw : "", entry->bridge_secret);
        g_free(raw);
        if (message.kind == BridgeMessage::Kind::Foreign) {
            if (!entry->foreign_message_logged) {
                entry->foreign_message_logged = true;
                std::fprintf(stderr, "tarvo: dropped a bridge message of window \"%s\" that its page did not send\n",
                             entry->label.c_str());
            }
            return TRUE;  // unanswered: WebKit drops the reply with the message
        }
        // The answer may come long after this handler returns, so the reply and the script context
        // are each held by a reference of their own.
        webkit_script_message_reply_ref(reply);
        JSCContext* js = jsc_value_get_context(value);
        g_object_ref(js);
        Responder responder([reply, js](Answer answer) {
            // A command may answer from any thread, but script values must be made on the main
            // one. Success is returned as JSON text, failure as the page's rejected promise. Both
            // references are dropped at the end, so this must run only once per message.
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
        if (message.kind == BridgeMessage::Kind::Malformed) {
            responder.reject(message.problem);
            return TRUE;
        }
        // The window label comes from the entry that received the message, not from its content,
        // so a page cannot speak for another window.
        entry->core->router_.route(InvokeMessage{
            .command = std::move(message.call.command),
            .args = std::move(message.call.args),
            .window_label = entry->label,
            .responder = responder,
        });
        return TRUE;
    }

    // Pages hear of the event before the host's hook does. It goes to every listening window, not
    // just the one concerned, and the added label tells them which it was; the payload must
    // therefore be an object.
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
        // Size and position are set first, so that leaving the maximized or fullscreen state has
        // the saved geometry to return to.
        if (saved.maximized) gtk_window_maximize(entry.window);
        if (saved.fullscreen) gtk_window_fullscreen(entry.window);
        // on_configure compares with this copy, so a first event with the saved geometry reports
        // neither a move nor a resize.
        entry.state = saved;
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(entry->window, &x, &y);
        gtk_window_get_size(entry->window, &width, &height);
        // Compared before the state is overwritten. From 100,100 at 800x600 to 120,100 at 800x600
        // only the move is reported. While maximized or fullscreen the stored geometry is left
        // alone, so that the normal one is what gets saved.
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
        // A minimized window still counts as visible, because GDK marks it as iconified, not
        // withdrawn.
        entry->state.visible = (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) == 0;
        return FALSE;
    }

    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->core->notify(*entry, WindowEvent::Focused, "window:focus", json::object());
        // FALSE lets GTK go on with its own focus handling; TRUE would stop it here.
        return FALSE;
    }

    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        entry->core->notify(*entry, WindowEvent::Blurred, "window:blur", json::object());
        return FALSE;
    }

    // A page that listens to close requests decides; any other close goes on at once.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        AppCore* core = entry->core;
        // The hub is asked about this window alone, so a listener in another page does not hold up
        // this close.
        const bool page_listens = !core->events_.deliveries(kCloseRequestedEvent, &entry->label).empty();
        const CloseGuard::Request request = core->close_guard_.request(entry->label, page_listens);
        if (request.verdict == CloseGuard::Verdict::Close) {
            core->notify(*entry, WindowEvent::CloseRequested, kCloseRequestedEvent, json::object());
            return FALSE;  // closing goes on: the window is destroyed
        }
        // Here the page decides, and the event carries the id it has to send back. TRUE keeps GTK
        // from destroying the window, until answer_close_request or the 3000 ms timer settles it.
        core->notify(*entry, WindowEvent::CloseRequested, kCloseRequestedEvent, {{"id", request.id}});
        core->expire_close_request_later(entry->label, request.id);
        return TRUE;
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* entry = static_cast<WindowEntry*>(data);
        AppCore* core = entry->core;
        // Saved before the entry leaves the list. Decorations are copied in from the entry,
        // because the window-state events do not report them.
        if (core->keep_window_state_ && WindowStateStore::keeps(entry->label)) {
            entry->state.decorated = entry->decorated;
            core->state_store_.save(entry->label, entry->state);
        }
        // Listeners go before the Destroyed notice, so that nothing is sent to the web view being
        // torn down.
        core->forget_page(entry->label);
        std::unique_ptr<WindowEntry> owned;
        {
            std::lock_guard lock(core->windows_mutex_);
            const auto found = std::find_if(core->windows_.begin(), core->windows_.end(),
                                            [&](const auto& e) { return e.get() == entry; });
            // Moving the entry out keeps it alive for the notice below, although the list no
            // longer has it. The lock ends with the block, since notify leads to find, which takes
            // it again.
            owned = std::move(*found);
            core->windows_.erase(found);
        }
        core->notify(*owned, WindowEvent::Destroyed, "window:destroyed", json::object());
        // Checked after the notice, so a window opened during it keeps the program running.
        // Otherwise the last window to go ends the main loop.
        if (core->labels().empty()) core->quit();
    }

    // Declared first because members are built in this order, and the router and the state store
    // read it while they are built.
    Context context_;
    std::shared_ptr<ManagedState> state_;
    RunOptions options_;
    CommandRouter router_;
    ServiceEnv env_;
    EventHub events_;
    CloseGuard close_guard_;
    WindowStateStore state_store_;
    bool keep_window_state_ = false;
    bool running_ = false;
    // Guards windows_ alone, which labels() may read from other threads; entries themselves are
    // used on the main thread.
    mutable std::mutex windows_mutex_;
    std::vector<std::unique_ptr<WindowEntry>> windows_;
};

}  // namespace tarvo::host
