#include "dispatch.h"

#include "frontend_ready.h"

namespace tarvo {

namespace {

CommandResult frontend_ready_command(const CallContext&) {
    boot::mark_frontend_ready();
    return nlohmann::json(nullptr);
}

}  // namespace

const CommandTable& app_commands() {
    // One row per command: command(name, Runs::Inline | Task | BlockingTask, {argument keys in
    // the order they are decoded}, body). The body is a plain function taking the CallContext
    // (calling window, runtime, events, managed state) and one typed parameter per key; any
    // type with a nlohmann `from_json` decodes, std::optional<T> for an optional key. Wrap a
    // row in main_window_only(...) to refuse other windows, in on_failure(..., "CODE") to
    // choose the answer when the body throws. A command whose module has not landed has no
    // row, and so stays an unknown command.
    static const CommandTable table({
        command("frontend_ready", Runs::Inline, {}, &frontend_ready_command),
    });
    return table;
}

bool dispatch_command(host::InvokeMessage& message, const CallContext& context) {
    return app_commands().dispatch(message, context);
}

}  // namespace tarvo
