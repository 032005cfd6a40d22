/*
 * Registers the host commands for the application, system, path, file, opener and shell services
 * on a router. Handlers read their JSON arguments, turn them into a path or address, ask the
 * scopes in the environment where the command touches files or opens something, and only then act.
 * Bad arguments found by the helpers here are thrown as argument errors, while refusals and failed
 * operations come back as an Error in the Result. File writes run on a worker thread of their own;
 * the other commands use the synchronous handler.
 */
#include "host/services.h"

#include "host/files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarvo::host {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string or_empty(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// Base folders by the names the interface passes.
std::optional<fs::path> base_directory(std::string_view name, const ServiceEnv& env) {
    const std::string identifier = env.context->identity.identifier;
    if (name == "download") return env.folders.downloads;
    // GLib returns null when the user has no such folder configured. That becomes an empty path
    // here, which is why callers test for an empty folder as well as for an unknown name.
    if (name == "document") return or_empty(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
    if (name == "desktop") return or_empty(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
    if (name == "home") return fs::path(g_get_home_dir());
    if (name == "temp") return fs::path(g_get_tmp_dir());
    if (name == "config") return fs::path(g_get_user_config_dir());
    if (name == "data") return fs::path(g_get_user_data_dir());
    if (name == "cache") return fs::path(g_get_user_cache_dir());
    // The three app folders are the user's base folders with the application identifier appended.
    if (name == "appConfig") return fs::path(g_get_user_config_dir()) / identifier;
    if (name == "appData") return fs::path(g_get_user_data_dir()) / identifier;
    if (name == "appCache") return fs::path(g_get_user_cache_dir()) / identifier;
    return std::nullopt;
}

// The path a call names: `path`, joined to the base folder `baseDir` when given.
Result<fs::path> call_path(const json& args, const ServiceEnv& env) {
    fs::path path = string_arg(args, "path");
    if (const std::optional<std::string> base = optional_string_arg(args, "baseDir")) {
        const std::optional<fs::path> folder = base_directory(*base, env);
        if (!folder || folder->empty()) {
            return Error{"unknown base folder " + *base, {}};
        }
        // Joining with an absolute `path` discards the folder: "/d" joined with "/x" is "/x". The
        // base folder therefore does not confine the result; the scope check in scoped_path does.
        path = *folder / path;
    }
    // A relative path without a base would depend on the process's current directory, so it is
    // refused.
    if (!path.is_absolute()) {
        return Error{"path must be absolute or have a base folder: " + path.string(), {}};
    }
    return path;
}

// The call's path with links and `..` resolved, when the file scope allows it.
Result<fs::path> scoped_path(const json& args, const ServiceEnv& env) {
    Result<fs::path> path = call_path(args, env);
    if (!path.ok()) return path;
    const std::optional<fs::path> resolved = env.context->scopes.fs.resolve(*path, env.folders);
    if (!resolved) {
        return Error{"forbidden path: " + path->string(), {}};
    }
    // Returns the resolved path, not the one passed in, so callers act on the path the scope was
    // asked about.
    return *resolved;
}

bool bool_arg_or(const json& args, std::string_view key, bool fallback) {
    // A missing key and an explicit null both mean the fallback; a value of another type, such as
    // "true" in quotes, is an argument error.
    if (!args.is_object() || !args.contains(key) || args.at(std::string(key)).is_null()) {
        return fallback;
    }
    const json& value = args.at(std::string(key));
    if (!value.is_boolean()) {
        throw ServiceArgumentError(key, "expected a boolean");
    }
    return value.get<bool>();
}

std::vector<std::string> string_list_arg(const json& args, std::string_view key) {
    const json& value = required_arg(args, key);
    // An empty array passes this check, so callers must cope with no parts at all.
    if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); })) {
        throw ServiceArgumentError(key, "expected an array of strings");
    }
    return value.get<std::vector<std::string>>();
}

Result<std::string> decode_base64(const std::string& text) {
    // GLib's decoder skips characters outside the alphabet without reporting them, so they have to
    // be caught before decoding.
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
        std::string::npos) {
        return Error{"data is not Base64", {}};
    }
    gsize length = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    // Copies by length because the decoded data may contain zero bytes. The buffer belongs to
    // GLib's allocator and is released with g_free.
    std::string out(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return out;
}

// The desktop makes the Downloads folder when it is missing; so does a write into it. A folder
// that cannot be made is for the write that follows to report.
void make_downloads_folder(const ServiceEnv& env) {
    // Creates the last folder level only, and does nothing when the folder already exists.
    if (!env.folders.downloads.empty()) (void)::mkdir(env.folders.downloads.c_str(), 0755);
}

std::string bcp47_locale() {
    // The variables are tried in the precedence POSIX gives them; the first that names a real
    // locale wins.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = or_empty(g_getenv(variable));
        // Drops the encoding and modifier: "de_AT.UTF-8" becomes "de_AT" and is returned as
        // "de-AT". Without either mark the whole value is kept.
        value = value.substr(0, value.find_first_of(".@"));
        if (!value.empty() && value != "C" && value != "POSIX") {
            std::replace(value.begin(), value.end(), '_', '-');
            return value;
        }
    }
    return "en-US";
}

}  // namespace

ScopeFolders user_folders() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const fs::path home = g_get_home_dir();
    // Falls back to a Downloads folder under the home folder when the desktop names none.
    return {.downloads = downloads != nullptr ? fs::path(downloads) : home / "Downloads",
            .home = home,
            .kept_apart = {g_get_user_config_dir(), g_get_user_data_dir(), g_get_user_cache_dir(),
                           g_get_user_state_dir()}};
}

bool launch_detached(const std::vector<std::string>& argv) {
    // These pointers borrow from `argv` and need to last only for the spawn call. The list must
    // end in null.
    std::vector<char*> raw;
    for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    GError* error = nullptr;
    // Without the do-not-reap flag GLib takes care of the ended child itself, so no process id is
    // kept here. Success means the program was started, not that it did its job.
    const gboolean started = g_spawn_async(nullptr, raw.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                           nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return started != FALSE;
}

void register_app_service(CommandRouter& router, const ServiceEnv& env) {
    // Copied so that the handlers own their strings and do not refer back to the context.
    const AppIdentity identity = env.context->identity;
    router.add("plugin:app|version", sync_handler([identity](const json&, std::string_view) -> Result<json> {
                   return json(identity.version);
               }));
    router.add("plugin:app|name", sync_handler([identity](const json&, std::string_view) -> Result<json> {
                   return json(identity.product_name);
               }));
    router.add("plugin:app|identifier", sync_handler([identity](const json&, std::string_view) -> Result<json> {
                   return json(identity.identifier);
               }));
    router.add("plugin:app|host_version", sync_handler([](const json&, std::string_view) -> Result<json> {
                   return json(TARVO_HOST_VERSION);
               }));
    router.add("plugin:app|supports_multiple_windows",
               sync_handler([](const json&, std::string_view) -> Result<json> { return json(true); }));
}

void register_os_service(CommandRouter& router) {
    // Machine and release are read once, at registration, and served as constants; the locale
    // below is worked out afresh on each call.
    utsname system{};
    uname(&system);
    const std::string machine = system.machine;
    const std::string release = system.release;
    const auto constant = [](json value) {
        return sync_handler([value](const json&, std::string_view) -> Result<json> { return value; });
    };
    router.add("plugin:os|arch", constant(machine));
    router.add("plugin:os|exe_extension", constant(""));
    router.add("plugin:os|family", constant("unix"));
    router.add("plugin:os|os_type", constant("linux"));
    router.add("plugin:os|platform", constant("linux"));
    router.add("plugin:os|version", constant(release));
    router.add("plugin:os|locale",
               sync_handler([](const json&, std::string_view) -> Result<json> { return json(bcp47_locale()); }));
}

void register_path_service(CommandRouter& router, const ServiceEnv& env) {
    // Wraps a function of one path as a handler that reads the "path" argument; the function may
    // return a string or a boolean, since either converts to JSON.
    const auto on_path = [](auto transform) {
        return sync_handler([transform](const json& args, std::string_view) -> Result<json> {
            return json(transform(fs::path(string_arg(args, "path"))));
        });
    };
    router.add("plugin:path|basename", on_path([](const fs::path& p) { return p.filename().string(); }));
    router.add("plugin:path|dirname", on_path([](const fs::path& p) { return p.parent_path().string(); }));
    router.add("plugin:path|extname", on_path([](const fs::path& p) {
                   // The library's extension includes the dot, which is cut off: "a.txt" gives
                   // "txt". A name like ".profile" has no extension and gives an empty string.
                   const std::string ext = p.extension().string();
                   return ext.empty() ? ext : ext.substr(1);
               }));
    router.add("plugin:path|is_absolute", on_path([](const fs::path& p) { return p.is_absolute(); }));
    // Works on the text alone: "/a/../b" becomes "/b" without looking at the disk or at links.
    router.add("plugin:path|normalize", on_path([](const fs::path& p) { return p.lexically_normal().string(); }));
    router.add("plugin:path|join", sync_handler([](const json& args, std::string_view) -> Result<json> {
                   fs::path joined;
                   // An absolute part replaces everything joined before it, so "a", "/b", "c"
                   // gives "/b/c".
                   for (const std::string& part : string_list_arg(args, "paths")) joined /= part;
                   return json(joined.string());
               }));
    router.add("plugin:path|resolve", sync_handler([](const json& args, std::string_view) -> Result<json> {
                   // Starts from the process's current directory, which is also the answer for an
                   // empty list; an absolute part starts over from there.
                   fs::path joined = fs::current_path();
                   for (const std::string& part : string_list_arg(args, "paths")) joined /= part;
                   return json(joined.lexically_normal().string());
               }));
    router.add("plugin:path|resolve_directory", sync_handler([env](const json& args, std::string_view) -> Result<json> {
                   const std::string name = string_arg(args, "directory");
                   const std::optional<fs::path> folder = base_directory(name, env);
                   if (!folder || folder->empty()) {
                       return Error{"unknown folder " + name, {}};
                   }
                   // The optional path is appended without normalising or a scope check, because
                   // this command only builds a string and opens nothing.
                   const std::optional<std::string> below = optional_string_arg(args, "path");
                   return json((below ? *folder / *below : *folder).string());
               }));
}

void register_fs_service(CommandRouter& router, const ServiceEnv& env) {
    router.add("plugin:fs|exists", sync_handler([env](const json& args, std::string_view) -> Result<json> {
                   Result<fs::path> path = scoped_path(args, env);
                   if (!path.ok()) return path.error();
                   std::error_code error;
                   // The error_code overload does not throw; a path whose state cannot be
                   // determined is reported as not existing.
                   return json(fs::exists(*path, error));
               }));
    // A slow or stalled disk holds the service's own thread, not the window.
    router.add("plugin:fs|write_file", worker_handler(std::make_shared<SerialWorker>(), [env](const json& args, std::string_view) -> Result<json> {
                   Result<fs::path> path = scoped_path(args, env);
                   if (!path.ok()) return path.error();
                   Result<std::string> bytes = decode_base64(string_arg(args, "data"));
                   if (!bytes.ok()) return bytes.error();
                   // Runs after the scope check and the decoding, so a refused or malformed call
                   // does not create the folder. Resolving the path earlier works even while the
                   // folder is missing.
                   make_downloads_folder(env);
                   // Replacing is the default; a caller has to pass createNew as true to get the
                   // other mode.
                   const WriteMode mode = bool_arg_or(args, "createNew", false) ? WriteMode::CreateNew : WriteMode::Replace;
                   Result<bool> written = write_without_links(*path, *bytes, mode);
                   if (!written.ok()) return written.error();
                   // The page receives the resolved path, which can differ from the one it sent
                   // when links or ".." were involved.
                   return json(path->string());
               }));
}

namespace {

// Builds the last step shared by the opener commands. The target travels as a single argument
// word, and success means only that the launch was reported as started.
std::function<Result<json>(const std::string&)> default_handler(const ServiceEnv& env) {
    return [env](const std::string& target) -> Result<json> {
        if (!env.launch({"xdg-open", target})) {
            return Error{"no handler could open " + target, {}};
        }
        return json(nullptr);
    };
}

// Opens the address under `key` with the desktop's handler when the opener's scope allows it.
SyncBody open_scoped_address(const ServiceEnv& env, std::string key) {
    return [env, key, open_with_default = default_handler(env)](const json& args, std::string_view) -> Result<json> {
        const std::string url = string_arg(args, key);
        // The scope is asked about the very string that is then launched, so nothing may rewrite
        // the address between the two steps.
        if (!env.context->scopes.opener.allows(url)) {
            return Error{"not allowed to open " + url, {}};
        }
        return open_with_default(url);
    };
}

}  // namespace

void register_opener_service(CommandRouter& router, const ServiceEnv& env) {
    const auto open_with_default = default_handler(env);
    router.add("plugin:opener|open_url", sync_handler(open_scoped_address(env, "url")));
    // Paths are opened only inside the file scope: the page must not start arbitrary programs.
    router.add("plugin:opener|open_path", sync_handler([env, open_with_default](const json& args, std::string_view) -> Result<json> {
                   Result<fs::path> path = scoped_path(args, env);
                   if (!path.ok()) return path.error();
                   return open_with_default(path->string());
               }));
    router.add("plugin:opener|reveal_item_in_dir", sync_handler([env, open_with_default](const json& args, std::string_view) -> Result<json> {
                   Result<fs::path> path = scoped_path(args, env);
                   if (!path.ok()) return path.error();
                   // Opens the containing folder of the resolved path; the item itself is not
                   // passed to the desktop.
                   return open_with_default(path->parent_path().string());
               }));
}

void register_shell_service(CommandRouter& router, const ServiceEnv& env) {
    // The same body and opener scope as the opener's open_url, except that the address arrives
    // under "path". A plain file path has no scheme, so it does not parse as an address and is
    // refused.
    router.add("plugin:shell|open", sync_handler(open_scoped_address(env, "path")));
}

}  // namespace tarvo::host
