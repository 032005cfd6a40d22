#pragma once

#include "context/context.h"
#include "host/app.h"

namespace tarvo {

/// Builds the application from the context `make_context` creates and runs it; returns when its
/// event loop ends.
void run(const host::RunOptions& options = {},
         const std::function<host::Result<host::Context>()>& make_context = context::generate);

/// Window-ready hook of the `display-window-level` plug-in: a borderless customer-display or
/// identification window floats above everything, on every workspace, out of the task bar.
void raise_display_window(const host::Window& window);

/// Window-event hook: when the window `main` is destroyed, the LAN server stops and every other
/// window is destroyed with it.
void on_main_window_event(const host::AppHandle& app, const host::Window& window, host::WindowEvent event);

/// Set-up hook: starts the background threads of the application.
void setup_hook(const host::AppHandle& app);

}  // namespace tarvo
