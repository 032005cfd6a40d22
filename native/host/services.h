#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/command_router.h"
#include "host/context.h"
#include "host/scope.h"

namespace tarvo::host {

/// What the display-free platform services work with.
struct ServiceEnv {
    const Context* context = nullptr;
    ScopeFolders folders;
    /// Where the SQL service keeps its database files.
    std::filesystem::path sql_folder;
    /// Starts a program (no shell) and reports whether it started; the opener's way out.
    std::function<bool(const std::vector<std::string>& argv)> launch;
};

/// The user's folders from the desktop's settings.
[[nodiscard]] ScopeFolders user_folders();
/// Starts a program detached, looked up on PATH.
bool launch_detached(const std::vector<std::string>& argv);

void register_app_service(CommandRouter& router, const ServiceEnv& env);
void register_os_service(CommandRouter& router);
void register_path_service(CommandRouter& router, const ServiceEnv& env);
void register_fs_service(CommandRouter& router, const ServiceEnv& env);
void register_opener_service(CommandRouter& router, const ServiceEnv& env);
void register_shell_service(CommandRouter& router, const ServiceEnv& env);
void register_http_service(CommandRouter& router, const ServiceEnv& env);
void register_sql_service(CommandRouter& router, const ServiceEnv& env);

}  // namespace tarvo::host
