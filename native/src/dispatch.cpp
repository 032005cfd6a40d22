#include "dispatch.h"

#include "boot_watchdog.h"
#include "commands/printer.h"
#include "frontend_ready.h"
#include "lan_display/lan_display.h"
#include "runtime.h"
#include "secret_store.h"
#include "terminal_keys.h"

template <>
struct tarvo::ArgDecoder<tarvo::printer::PrintTarget> {
    static constexpr auto decode = &tarvo::printer::decode_print_target;
};
template <>
struct tarvo::ArgDecoder<std::vector<std::uint8_t>> {
    static constexpr auto decode = &tarvo::printer::decode_print_bytes;
};

namespace tarvo {

namespace {

CommandResult frontend_ready_command(const CallContext&) {
    boot::mark_frontend_ready();
    return nlohmann::ordered_json(nullptr);
}

// Answers false when no other version is offered; after an install the process restarts and
// the call is never answered.
CommandResult retry_update_now_command(const CallContext& context) {
    const std::shared_ptr<boot::UpdateEnvironment> repair = context.state->get<boot::UpdateEnvironment>();
    if (!repair) {
        return command_error("the updater is not available");
    }
    const host::Result<bool> outcome = boot::run_update(*repair);
    if (!outcome) {
        return command_error(outcome.error().message());
    }
    return nlohmann::ordered_json(*outcome);
}

CommandResult print_raw_command(const CallContext&, printer::PrintTarget target, std::vector<std::uint8_t> bytes) {
    return as_command_result(printer::print_raw(target, bytes));
}

CommandResult list_system_printers_command(const CallContext&) {
    return as_command_result(printer::list_system_printers());
}

CommandResult generate_terminal_key_command(const CallContext&, std::string terminal_id) {
    return as_command_result(terminal_keys::generate_terminal_key(secret_service_store(), terminal_id));
}

CommandResult terminal_public_key_command(const CallContext&, std::string terminal_id) {
    return as_command_result(terminal_keys::terminal_public_key(secret_service_store(), terminal_id));
}

CommandResult has_terminal_key_command(const CallContext&, std::string terminal_id) {
    return as_command_result(terminal_keys::has_terminal_key(secret_service_store(), terminal_id));
}

CommandResult delete_terminal_key_command(const CallContext&, std::string terminal_id) {
    return as_command_result(terminal_keys::delete_terminal_key(secret_service_store(), terminal_id));
}

CommandResult sign_entry_hash_command(const CallContext&, std::string terminal_id, std::string entry_hash_hex) {
    return as_command_result(terminal_keys::sign_entry_hash(secret_service_store(), terminal_id, entry_hash_hex));
}

// The LAN commands take the process-wide LAN display state; it is registered before any
// window exists, so a miss means the process was built without it.
template <class Call>
CommandResult on_lan(const CallContext& context, Call call) {
    const std::shared_ptr<lan::LanDisplay> lan = context.state->get<lan::LanDisplay>();
    if (!lan) {
        return command_error("LAN display state is not available");
    }
    return as_command_result(call(*lan));
}

CommandResult lan_start_command(const CallContext& context, std::string secret, std::optional<std::uint16_t> port) {
    return on_lan(context, [&](lan::LanDisplay& lan) {
        return lan.start(context.window_label, *context.runtime, *context.events,
                         {.secret = std::move(secret), .port = port.value_or(lan::kDefaultPort)});
    });
}
CommandResult lan_stop_command(const CallContext& context) {
    return on_lan(context, [&](lan::LanDisplay& lan) { return lan.stop(context.window_label); });
}
CommandResult lan_status_command(const CallContext& context) {
    return on_lan(context, [&](lan::LanDisplay& lan) { return lan.status(context.window_label); });
}
CommandResult lan_broadcast_command(const CallContext& context, std::string frame) {
    return on_lan(context, [&](lan::LanDisplay& lan) { return lan.broadcast(context.window_label, frame); });
}
CommandResult lan_open_pairing_command(const CallContext& context) {
    return on_lan(context, [&](lan::LanDisplay& lan) { return lan.open_pairing(context.window_label); });
}
CommandResult lan_close_pairing_command(const CallContext& context) {
    return on_lan(context, [&](lan::LanDisplay& lan) { return lan.close_pairing(context.window_label); });
}

}  // namespace

const CommandTable& app_commands() {
    // One row per command: command(name, Runs::Inline | Task | BlockingTask, {argument keys in
    // the order they are decoded}, body). The body is a plain function taking the CallContext
    // (calling window, runtime, events, managed state) and one typed parameter per key; a type
    // decodes with its ArgDecoder (command_table.h) or nlohmann's `from_json`, std::optional<T>
    // for an optional key. Wrap a row in main_window_only(...) to refuse other windows, in
    // on_failure(..., "CODE") to choose the answer when the body throws. A name without a row
    // is an unknown command.
    constexpr std::string_view kLanNotMainWindow = "LAN_NOT_MAIN_WINDOW";
    static const CommandTable table({
        on_failure(main_window_only(command<printer::PrintTarget, std::vector<std::uint8_t>>(
                       "print_raw", Runs::BlockingTask, {"target", "bytes"}, &print_raw_command)),
                   "PRINTER_WRITE_FAILED"),
        on_failure(main_window_only(command("list_system_printers", Runs::BlockingTask, {},
                                            &list_system_printers_command)),
                   "PRINTER_QUEUE_UNAVAILABLE"),
        command("frontend_ready", Runs::Inline, {}, &frontend_ready_command),
        // Network and disk work for as long as a download takes: the blocking pool.
        main_window_only(command("retry_update_now", Runs::BlockingTask, {}, &retry_update_now_command)),
        // The LAN commands refuse other windows with their own code, before reading arguments.
        // `start` may wait for a previous server to end: the blocking pool.
        main_window_only(command<std::string, std::optional<std::uint16_t>>(
                             "lan_display_start", Runs::BlockingTask, {"secret", "port"}, &lan_start_command),
                         kLanNotMainWindow),
        main_window_only(command("lan_display_stop", Runs::Inline, {}, &lan_stop_command), kLanNotMainWindow),
        main_window_only(command("lan_display_status", Runs::Inline, {}, &lan_status_command), kLanNotMainWindow),
        main_window_only(command<std::string>("lan_display_broadcast", Runs::Inline, {"frame"}, &lan_broadcast_command),
                         kLanNotMainWindow),
        main_window_only(command("lan_display_open_pairing", Runs::Inline, {}, &lan_open_pairing_command),
                         kLanNotMainWindow),
        main_window_only(command("lan_display_close_pairing", Runs::Inline, {}, &lan_close_pairing_command),
                         kLanNotMainWindow),
        // The terminal's keys sign its journal: no page but the till's may reach them. A locked or
        // silent keyring keeps a thread of the blocking pool waiting, never the window's.
        main_window_only(command<std::string>("generate_terminal_key", Runs::BlockingTask, {"terminalId"},
                                              &generate_terminal_key_command)),
        main_window_only(command<std::string>("terminal_public_key", Runs::BlockingTask, {"terminalId"},
                                              &terminal_public_key_command)),
        main_window_only(command<std::string>("has_terminal_key", Runs::BlockingTask, {"terminalId"},
                                              &has_terminal_key_command)),
        main_window_only(command<std::string>("delete_terminal_key", Runs::BlockingTask, {"terminalId"},
                                              &delete_terminal_key_command)),
        main_window_only(command<std::string, std::string>("sign_entry_hash", Runs::BlockingTask,
                                                           {"terminalId", "entryHashHex"}, &sign_entry_hash_command)),
    });
    return table;
}

bool dispatch_command(host::InvokeMessage& message, const CallContext& context) {
    return app_commands().dispatch(message, context);
}

}  // namespace tarvo
