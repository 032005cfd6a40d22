/*
 * Takes a page's call to one handler and turns failures into rejections. route hands names without
 * the "plugin:" prefix to the application's handler, and the others to the permission check and
 * then the service table. Service bodies read arguments through the helpers here, which throw
 * ServiceArgumentError; sync_handler catches it around the body, and route does so for handlers
 * that throw it directly.
 */
#include "host/command_router.h"

namespace tarvo::host {

const nlohmann::json& required_arg(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object() || !args.contains(key)) {
        throw ServiceArgumentError(key, "missing required key");
    }
    return args.at(std::string(key));
}

std::string string_arg(const nlohmann::json& args, std::string_view key) {
    const nlohmann::json& value = required_arg(args, key);
    if (!value.is_string()) {
        throw ServiceArgumentError(key, "expected a string");
    }
    return value.get<std::string>();
}

std::optional<std::string> optional_string_arg(const nlohmann::json& args, std::string_view key) {
    // An explicit null counts as absent, while a value of another type still throws in string_arg.
    if (!args.is_object() || !args.contains(key) || args.at(std::string(key)).is_null()) {
        return std::nullopt;
    }
    return string_arg(args, key);
}

ServiceHandler sync_handler(SyncBody body) {
    // Only argument errors are caught here; other exceptions pass on to route, or to the job in
    // worker_handler.
    return [body = std::move(body)](InvokeMessage& message) {
        try {
            Result<nlohmann::json> result = body(message.args, message.window_label);
            if (result.ok()) {
                message.responder.resolve(std::move(result).value());
            } else {
                message.responder.reject(result.error().message());
            }
        } catch (const ServiceArgumentError& e) {
            message.responder.reject(argument_error(message.command, e.key(), e.what()));
        }
    };
}

ServiceHandler worker_handler(std::shared_ptr<SerialWorker> worker, SyncBody body) {
    return [worker = std::move(worker), run = sync_handler(std::move(body))](InvokeMessage& message) {
        // The job captures a copy of the message, because route's own message is gone once route
        // returns. It is mutable because the handler takes a non-const reference.
        worker->post([run, message]() mutable {
            // An exception on the worker's thread cannot reach route's catch blocks, so it has to
            // become a rejection here.
            try {
                run(message);
            } catch (const std::exception& e) {
                message.responder.reject(e.what());
            }
        });
    };
}

void CommandRouter::add(std::string command, ServiceHandler handler) {
    // Adding a command again replaces its earlier handler.
    services_.insert_or_assign(std::move(command), std::move(handler));
}

void CommandRouter::route(InvokeMessage message) const {
    // A copy, so the error paths below can still answer after a handler has moved from the
    // message.
    const Responder responder = message.responder;
    try {
        if (!message.command.starts_with("plugin:")) {
            if (!app_handler_ || !app_handler_(message)) {
                responder.reject(unknown_command_error(message.command));
            }
            return;
        }
        // Checked before the lookup, so a window without the permission gets the same error
        // whether or not the command is registered.
        if (!permissions_.allows(message.window_label, message.command)) {
            responder.reject(permission_error(message.command, message.window_label));
            return;
        }
        const auto service = services_.find(message.command);
        if (service == services_.end()) {
            // Permitted for the desktop host, with no meaning here (menus, tray, ...).
            responder.reject(unsupported_error(message.command));
            return;
        }
        service->second(message);
    } catch (const ServiceArgumentError& e) {  // from a handler that answers later
        responder.reject(argument_error(message.command, e.key(), e.what()));
    } catch (const std::exception& e) {
        responder.reject(e.what());
    }
}

}  // namespace tarvo::host
