// The services whose commands act on windows: events, windows and monitors, web views.
#include "host/gtk_core.h"

namespace tarvo::host {

namespace {

using CoreBody = std::function<Result<json>(AppCore&, const json& args, std::string_view window)>;

// Turns a body that needs the core into a plain service handler. The handler stores a reference to
// the AppCore, not a copy, so the AppCore must outlive the calls routed to it.
ServiceHandler on_core(AppCore& core, CoreBody body) {
    return sync_handler([&core, body = std::move(body)](const json& args, std::string_view window) {
        return body(core, args, window);
    });
}

// The window a call names (`label`), the calling window when it names none.
Result<WindowEntry*> target_window(AppCore& core, const json& args, std::string_view caller) {
    // With caller "main", a call without a label looks up "main", and one with label "settings"
    // looks up "settings". A failed lookup becomes an error, so a good result never holds a null
    // pointer and callers dereference it without another check.
    const std::string label = optional_string_arg(args, "label").value_or(std::string(caller));
    WindowEntry* entry = core.find(label);
    if (entry == nullptr) return Error{"window not found: " + label, {}};
    return entry;
}

using WindowBody = std::function<json(AppCore&, WindowEntry&, const json& args)>;

// Registers a command that works on one window. The window is looked up again at each call, so no
// WindowEntry pointer is kept between calls, and an unknown label is answered with an error before
// the body runs. The body returns plain JSON, not a Result, so it reports a bad argument by
// throwing, as int_arg does.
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

// Describes a monitor in device pixels. GDK gives the geometry in application pixels, so position
// and size are multiplied by the scale: a monitor at x 1920, sized 1920 by 1080 with scale 2, is
// reported at x 3840, sized 3840 by 2160. A null monitor becomes JSON null, so callers can pass on
// a GDK lookup that found nothing.
json monitor_json(GdkMonitor* monitor) {
    if (monitor == nullptr) return nullptr;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // GDK may know no model, and a JSON string cannot be built from a null pointer, so the name is
    // then JSON null. The text belongs to the monitor and is copied into the JSON, not freed here.
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model != nullptr ? json(model) : json(nullptr)},
            {"position", {{"x", area.x * scale}, {"y", area.y * scale}}},
            {"size", {{"width", area.width * scale}, {"height", area.height * scale}}},
            {"scaleFactor", scale}};
}

// Some displays name no primary monitor, so the first one stands in for it. With no monitors at
// all the result is still null, which monitor_json accepts.
GdkMonitor* primary_monitor(GdkDisplay* display) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return primary != nullptr ? primary : gdk_display_get_monitor(display, 0);
}

void register_window_service(AppCore& core) {
    // For commands that need neither arguments nor a window. The body is copied into the handler,
    // because this helper and its parameters are gone by the time a call arrives.
    const auto no_args = [&core](const std::string& name, std::function<json()> body) {
        core.router().add("plugin:window|" + name,
                          on_core(core, [body](AppCore&, const json&, std::string_view) -> Result<json> { return body(); }));
    };
    // `core` is itself a reference parameter, so the capture refers to the AppCore and stays valid
    // after this function returns.
    no_args("get_all_windows", [&core] { return json(core.labels()); });
    no_args("available_monitors", [] {
        GdkDisplay* display = gdk_display_get_default();
        // Starts as an explicit array, so that a display without monitors answers an empty list
        // and not null.
        json out = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            out.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        }
        return out;
    });
    no_args("primary_monitor", [] { return monitor_json(primary_monitor(gdk_display_get_default())); });
    add_window_command(core, "current_monitor", [](AppCore&, WindowEntry& w, const json&) {
        // The GdkWindow exists only once the widget has been realized. Before that no monitor can
        // be worked out from it, and the primary one is answered.
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
        GdkDisplay* display = gdk_display_get_default();
        return monitor_json(native != nullptr ? gdk_display_get_monitor_at_window(display, native)
                                              : primary_monitor(display));
    });
    add_window_command(core, "scale_factor", [](AppCore&, WindowEntry& w, const json&) {
        return json(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
    });
    add_window_command(core, "title", [](AppCore&, WindowEntry& w, const json&) {
        // GTK returns null for a window that has no title, and the page then gets an empty string.
        return json(gtk_window_get_title(w.window) != nullptr ? gtk_window_get_title(w.window) : "");
    });
    add_window_command(core, "is_decorated", [](AppCore&, WindowEntry& w, const json&) {
        // GTK answers with gboolean, which is an int. Without the cast the JSON would hold 1 or 0
        // where the page expects true or false; the same holds for the other casts to bool below.
        return json(static_cast<bool>(gtk_window_get_decorated(w.window)));
    });
    add_window_command(core, "is_visible", [](AppCore&, WindowEntry& w, const json&) {
        // Reads the widget's own visible flag, so a minimized window still counts as visible.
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
    // These three states have no getter on GtkWindow, so they are read as bits of the GdkWindow's
    // state. `flag` is captured by value because each registered handler outlives its turn of the
    // loop.
    for (const auto& [name, flag] : {std::pair{"is_always_on_top", GDK_WINDOW_STATE_ABOVE},
                                     std::pair{"is_fullscreen", GDK_WINDOW_STATE_FULLSCREEN},
                                     std::pair{"is_minimized", GDK_WINDOW_STATE_ICONIFIED}}) {
        add_window_command(core, name, [flag](AppCore&, WindowEntry& w, const json&) {
            GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
            // The null test must come first: a window that is not realized has no state to read
            // and answers false for all three commands.
            return json(native != nullptr && (gdk_window_get_state(native) & flag) != 0);
        });
    }
    add_window_command(core, "is_closable", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_window_get_deletable(w.window)));
    });
    add_window_command(core, "is_maximizable", [](AppCore&, WindowEntry& w, const json&) {
        // Answered from the resizable flag, so this command agrees with is_resizable.
        return json(static_cast<bool>(gtk_window_get_resizable(w.window)));
    });
    add_window_command(core, "is_minimizable", [](AppCore&, WindowEntry& w, const json&) {
        return json(gtk_window_get_type_hint(w.window) == GDK_WINDOW_TYPE_HINT_NORMAL);
    });
    add_window_command(core, "is_enabled", [](AppCore&, WindowEntry& w, const json&) {
        return json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(w.window))));
    });
    add_window_command(core, "theme", [](AppCore&, WindowEntry& w, const json&) {
        // g_object_get writes through the pointer as a gboolean, so the variable must have that
        // type and not bool. The final nullptr ends its argument list.
        gboolean dark = FALSE;
        // This is the application's dark preference in the GTK settings, not the name of the theme
        // in use. The settings belong to the screen, so windows on the same screen get the same
        // answer.
        g_object_get(gtk_widget_get_settings(GTK_WIDGET(w.window)), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return json(dark ? "dark" : "light");
    });
    no_args("cursor_position", [] {
        // The pointer is found through the default seat, so this works without a window and gives
        // the position on the whole screen. The nullptr in the next call skips the screen, which
        // is not needed.
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return json{{"x", x}, {"y", y}};
    });
    core.router().add("plugin:window|monitor_from_point",
                      on_core(core, [](AppCore&, const json& args, std::string_view) -> Result<json> {
                          // The point is read in GDK's application pixels, the unit in which
                          // cursor_position answers, so that answer can be passed in unchanged.
                          // The monitor that comes back is described in device pixels by
                          // monitor_json.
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
    // The size is in application pixels, the unit set_size takes, so a size read here can be
    // passed back without conversion. The lambda captures nothing and is copied into both
    // commands.
    const auto size = [](AppCore&, WindowEntry& w, const json&) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        return json{{"width", width}, {"height", height}};
    };
    add_window_command(core, "inner_size", size);
    add_window_command(core, "outer_size", size);
    add_window_command(core, "set_position", [](AppCore&, WindowEntry& w, const json& args) {
        // This is a request to the window manager, which may place the window elsewhere or ignore
        // it. The null answer means the request was made, not that the window has moved.
        gtk_window_move(w.window, int_arg(args, "x"), int_arg(args, "y"));
        return json(nullptr);
    });
    add_window_command(core, "set_size", [](AppCore&, WindowEntry& w, const json& args) {
        const int width = int_arg(args, "width");
        const int height = int_arg(args, "height");
        // GTK requires both sides to be above zero, so the check comes before the resize. It sees
        // the values after int_arg has cut them: a width of 0.5 has become 0 and is refused.
        if (width <= 0 || height <= 0) throw ServiceArgumentError("width", "size must be positive");
        gtk_window_resize(w.window, width, height);
        return json(nullptr);
    });
    add_window_command(core, "show", [](AppCore&, WindowEntry& w, const json&) {
        gtk_widget_show(GTK_WIDGET(w.window));
        return json(nullptr);
    });
    add_window_command(core, "set_focus", [](AppCore&, WindowEntry& w, const json&) {
        // Presenting does more than give focus: it also shows a hidden window, restores a
        // minimized one and raises it.
        gtk_window_present(w.window);
        return json(nullptr);
    });
    add_window_command(core, "internal_toggle_maximize", [](AppCore&, WindowEntry& w, const json&) {
        // The choice rests on the state GTK last heard from the window manager. The change itself
        // comes later, so is_maximized may still give the old answer right after this call.
        gtk_window_is_maximized(w.window) ? gtk_window_unmaximize(w.window) : gtk_window_maximize(w.window);
        return json(nullptr);
    });
    // Answered first, then done: the window may be the caller's own.
    const auto later = [](WindowEntry& w, void (*action)(GtkWindow*)) {
        // The task keeps the label and not the WindowEntry, because the window may be gone before
        // the main loop runs it. `action` is a plain function pointer, so only lambdas without
        // captures can be passed.
        post_to_main([core = w.core, label = w.label, action] {
            // The lookup is repeated when the task runs. A window that has been closed in the
            // meantime is not found, and nothing happens.
            if (WindowEntry* entry = core->find(label)) action(entry->window);
        });
        return json(nullptr);
    };
    // `later` is captured by value because it is a local of this function, while the handler runs
    // long after the function has returned.
    add_window_command(core, "close", [later](AppCore&, WindowEntry& w, const json&) {
        // gtk_window_close acts like the close button: the window receives a delete event, and a
        // handler of that event can still keep it open.
        return later(w, [](GtkWindow* window) { gtk_window_close(window); });
    });
    add_window_command(core, "destroy", [](AppCore& c, WindowEntry& w, const json&) {
        // Only the label is handed over, and the command answers null without waiting for the
        // window to go.
        c.destroy_later(w.label);
        return json(nullptr);
    });
    // Only the page of the window that was asked answers for it.
    core.router().add("plugin:window|answer_close_request",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          const json& id = required_arg(args, "id");
                          // Only a non-negative whole number passes; -1, 1.5 and "3" are refused
                          // before the conversion, which would otherwise turn some of them into a
                          // different id.
                          if (!id.is_number_unsigned()) throw ServiceArgumentError("id", "expected a close request id");
                          const std::optional<CloseGuard::Answer> answer = CloseGuard::parse_answer(string_arg(args, "answer"));
                          if (!answer) throw ServiceArgumentError("answer", "expected asking, close or stay");
                          // The request is matched against the calling window's label, and no
                          // label is read from the arguments. Only an error is passed on; the bool
                          // inside a good result is not reported to the page.
                          Result<bool> answered = c.answer_close_request(std::string(caller), id.get<CloseGuard::RequestId>(), *answer);
                          if (!answered.ok()) return answered.error();
                          return json(nullptr);
                      }));
}

void register_webview_service(AppCore& core) {
    core.router().add("plugin:webview|create_webview_window",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          // The options are parsed before anything is queued, so malformed ones
                          // are answered as an error of this call. Failures while opening the
                          // window can only come later, through the window:error event.
                          Result<WindowOptions> options = window_options_from_json(required_arg(args, "options"));
                          if (!options.ok()) return options.error();
                          // The outcome arrives as an event to the creating window.
                          post_to_main([&c, options = *options, caller = std::string(caller)] {
                              // The task runs after this handler has returned, so it owns copies
                              // of the options and of the caller's label; the string_view it was
                              // given may no longer be valid by then. `c` refers to the AppCore
                              // itself, which must still exist.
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
                          // The position is constant, but the window is still looked up so that an
                          // unknown label gives an error and not a position.
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          return json{{"x", 0}, {"y", 0}};
                      }));
    core.router().add("plugin:webview|webview_size",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          int width = 0, height = 0;
                          // The window's content size is also the web view's size, because the
                          // view fills it. It is given in application pixels, as inner_size gives
                          // it.
                          gtk_window_get_size((*entry)->window, &width, &height);
                          return json{{"width", width}, {"height", height}};
                      }));
    core.router().add("plugin:webview|set_webview_zoom",
                      on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          Result<WindowEntry*> entry = target_window(c, args, caller);
                          if (!entry.ok()) return entry.error();
                          const json& value = required_arg(args, "value");
                          // The type is tested first, since get<double> throws its own exception
                          // for a value that is not a number. A zoom level of 1.0 is normal size
                          // and 1.5 is half as large again; zero and below are refused.
                          if (!value.is_number() || value.get<double>() <= 0) {
                              throw ServiceArgumentError("value", "expected a positive number");
                          }
                          webkit_web_view_set_zoom_level((*entry)->view, value.get<double>());
                          return json(nullptr);
                      }));
}

void register_event_service(AppCore& core) {
    core.router().add("plugin:event|listen", on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          // The listener is registered under the calling window, and the id in the
                          // answer is what unlisten expects as eventId.
                          return json(c.events().listen(caller, string_arg(args, "event")));
                      }));
    core.router().add("plugin:event|unlisten", on_core(core, [](AppCore& c, const json& args, std::string_view caller) -> Result<json> {
                          const json& id = required_arg(args, "eventId");
                          if (!id.is_number_unsigned()) throw ServiceArgumentError("eventId", "expected a listener id");
                          // The caller goes along with the id, so the hub knows which window is
                          // asking. The answer is null and does not tell whether a listener was
                          // removed.
                          c.events().unlisten(caller, id.get<EventHub::ListenerId>());
                          return json(nullptr);
                      }));
    core.router().add("plugin:event|emit", on_core(core, [](AppCore& c, const json& args, std::string_view) -> Result<json> {
                          // A missing payload is delivered as JSON null, so the event goes out
                          // either way. The null target names no window; emit_to differs only in
                          // passing one.
                          c.deliver(string_arg(args, "event"), args.value("payload", json(nullptr)), nullptr);
                          return json(nullptr);
                      }));
    core.router().add("plugin:event|emit_to", on_core(core, [](AppCore& c, const json& args, std::string_view) -> Result<json> {
                          // Kept in a named variable because deliver takes a pointer to it, which
                          // has to stay valid for the length of the call.
                          const std::string target = string_arg(args, "target");
                          c.deliver(string_arg(args, "event"), args.value("payload", json(nullptr)), &target);
                          return json(nullptr);
                      }));
}

}  // namespace

// The app and path services need only the router and the environment. The other three take the
// whole core, because their handlers look up windows, deliver events or open windows when called,
// and they keep a reference to it.
void register_core_services(AppCore& core) {
    register_app_service(core.router(), core.env());
    register_path_service(core.router(), core.env());
    register_event_service(core);
    register_window_service(core);
    register_webview_service(core);
}

}  // namespace tarvo::host
