#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/context.h"
#include "host/invoke.h"
#include "host/managed_state.h"
#include "host/result.h"

// The web-view host's application API (GTK 3 + WebKitGTK underneath, none of it visible here).

namespace tarvo::host {

class AppCore;
class CommandRouter;
struct ServiceEnv;

enum class WindowEvent { Moved, Resized, Focused, Blurred, CloseRequested, Destroyed };

/// The application, from any thread. Copies are cheap and share one application. Work that
/// touches windows is posted to the main thread; nothing here waits for it.
class AppHandle {
public:
    /// Delivers `event` to every window that listens to it, or only to the window `label`.
    void emit(std::string event, nlohmann::json payload) const;
    void emit_to(std::string label, std::string event, nlohmann::json payload) const;

    /// Labels of the open windows, in the order they were opened.
    [[nodiscard]] std::vector<std::string> window_labels() const;
    [[nodiscard]] bool has_window(std::string_view label) const;
    /// Destroys a window (posted to the main thread); false when no such window is open.
    bool destroy_window(std::string label) const;

    /// Ends the event loop; `run` then returns.
    void exit() const;
    /// Replaces the running process with a new start of the executable installed where this
    /// process started from: after an update, the new version.
    void restart() const;

    [[nodiscard]] const ManagedState& state() const;

    /// Runs `work` on the main thread, later.
    void run_on_main(std::function<void()> work) const;

    /// Shows a modal question with two buttons in front of the application and waits for the
    /// answer: true for `accept`. For threads other than the main thread, which it would block.
    [[nodiscard]] bool ask(std::string title, std::string message, std::string accept, std::string decline) const;

private:
    friend class AppCore;
    explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
    std::shared_ptr<AppCore> core_;
};

/// A native window during a window-ready hook (main thread only).
class NativeWindow {
public:
    /// Whether the window has a title bar.
    [[nodiscard]] bool titled() const;
    /// A level above the status windows keeps the window above all others.
    void set_level(int level) const;
    /// Bits of the desktop host's collection behaviour that the desktop here can honour: all
    /// workspaces (bit 0), out of the window cycle and task bar (bit 6).
    void set_collection_behaviour(unsigned behaviour) const;

private:
    friend class Window;
    explicit NativeWindow(void* gtk_window) : gtk_window_(gtk_window) {}
    void* gtk_window_;
};

/// A window as hooks see it.
class Window {
public:
    [[nodiscard]] const std::string& label() const { return label_; }
    /// The native window, or nothing when it is not available.
    [[nodiscard]] std::optional<NativeWindow> native() const;

private:
    friend class AppCore;
    Window(std::string label, void* gtk_window) : label_(std::move(label)), gtk_window_(gtk_window) {}
    std::string label_;
    void* gtk_window_;
};

/// What a service sees when it registers its commands.
struct ServiceSetup {
    AppCore& core;
    CommandRouter& router;
    const ServiceEnv& env;
    const AppHandle& app;
};
using Service = std::function<void(ServiceSetup&)>;

/// Built-in services, each with its default settings.
namespace services {
Service os();
Service shell();
Service fs();
Service opener();
Service http();
Service sql();
Service dialog();
Service updater();
Service process();
/// Keeps the size, position and state of the windows the store keeps, between runs.
Service window_state();
}  // namespace services

/// Extra options of a run, for tests of the whole application.
struct RunOptions {
    std::vector<std::string> extra_document_start_scripts;
    /// Origins the pages may also reach (`connect-src`): a test's service on a free port.
    std::vector<std::string> extra_connect_sources;
    bool console_to_stdout = false;
    /// Origins the pages may frame besides those of the policy (a test's own loopback pages).
    std::vector<std::string> extra_frame_sources;
};

/// Assembles the application: services in order (their order is the order they are set up),
/// managed state, hooks and the invoke handler, then runs it on the calling (main) thread.
class Builder {
public:
    Builder& service(Service service);
    Builder& on_window_ready(std::function<void(const Window&)> hook);
    Builder& on_window_event(std::function<void(const AppHandle&, const Window&, WindowEvent)> hook);
    Builder& setup(std::function<void(const AppHandle&)> hook);
    Builder& invoke_handler(std::function<bool(InvokeMessage&, const AppHandle&)> handler);

    template <class T>
    Builder& manage(std::shared_ptr<T> value) {
        state_->manage(std::move(value));
        return *this;
    }

    /// Opens the context's windows and runs the event loop until the application exits.
    Result<bool> run(Context context, const RunOptions& options = {});

private:
    std::vector<Service> services_;
    std::vector<std::function<void(const Window&)>> window_ready_;
    std::function<void(const AppHandle&, const Window&, WindowEvent)> window_event_;
    std::function<void(const AppHandle&)> setup_;
    std::function<bool(InvokeMessage&, const AppHandle&)> invoke_;
    std::shared_ptr<ManagedState> state_ = std::make_shared<ManagedState>();
};

}  // namespace tarvo::host
