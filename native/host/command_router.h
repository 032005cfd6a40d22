#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/invoke.h"
#include "host/permissions.h"
#include "host/result.h"
#include "host/serial_worker.h"

namespace tarvo::host {

/// A service command's handler: it answers through the message's responder, at once or later
/// from another thread.
using ServiceHandler = std::function<void(InvokeMessage&)>;

/// A handler that runs to completion: a JSON result or an error text.
using SyncBody = std::function<Result<nlohmann::json>(const nlohmann::json& args, std::string_view window)>;
[[nodiscard]] ServiceHandler sync_handler(SyncBody body);
/// The same, run on `worker` and answered from there: for bodies that may wait on a disk or a
/// lock, which must not hold the thread that routes calls.
[[nodiscard]] ServiceHandler worker_handler(std::shared_ptr<SerialWorker> worker, SyncBody body);

/// Raised by a service body for a missing or mistyped argument; answered with the host's
/// argument error.
class ServiceArgumentError : public std::runtime_error {
public:
    ServiceArgumentError(std::string_view key, std::string_view reason)
        : std::runtime_error(std::string(reason)), key_(key) {}
    [[nodiscard]] const std::string& key() const { return key_; }

private:
    std::string key_;
};

/// Typed reads of service arguments (`args` is the call's argument object).
[[nodiscard]] const nlohmann::json& required_arg(const nlohmann::json& args, std::string_view key);
[[nodiscard]] std::string string_arg(const nlohmann::json& args, std::string_view key);
[[nodiscard]] std::optional<std::string> optional_string_arg(const nlohmann::json& args, std::string_view key);

/// Routes every call from a page: `plugin:<service>|<command>` calls are checked against the
/// calling window's permissions and go to the service that registered them; every other name
/// goes to the application's invoke handler. Each call is answered exactly once.
class CommandRouter {
public:
    using AppHandler = std::function<bool(InvokeMessage&)>;

    explicit CommandRouter(PermissionTable permissions) : permissions_(std::move(permissions)) {}

    void add(std::string command, ServiceHandler handler);
    void set_app_handler(AppHandler handler) { app_handler_ = std::move(handler); }

    void route(InvokeMessage message) const;

    [[nodiscard]] const PermissionTable& permissions() const { return permissions_; }

private:
    PermissionTable permissions_;
    std::map<std::string, ServiceHandler, std::less<>> services_;
    AppHandler app_handler_;
};

}  // namespace tarvo::host
