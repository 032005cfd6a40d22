/*
 * Answers the install guard's questions on Linux with system calls, environment variables and
 * external commands. Failures come back as an empty optional or false instead of an exception from
 * the filesystem library, and the guard chooses what follows. Paths go to commands as separate
 * arguments, so spaces and quotes in them need no escaping.
 */
#include "install_location_linux.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "host/process.h"

namespace tarvo::install_location {

namespace fs = std::filesystem;

namespace {

// The application folder holds the executable and a VERSION file written by the packaging.
constexpr const char* kExecutable = "tarvo";
constexpr const char* kVersionFile = "VERSION";

std::string home_folder() {
    // An empty HOME counts as unset; the user database is asked next, and "/" is the last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : "/";
}

}  // namespace

std::optional<fs::path> LinuxInstallPlatform::executable_path() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : std::optional(path);
}

std::optional<bool> LinuxInstallPlatform::is_read_only_mount(const fs::path& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return (info.f_flag & ST_RDONLY) != 0;
}

fs::path LinuxInstallPlatform::install_root() {
    return fs::path(home_folder()) / "Applications";
}

fs::path LinuxInstallPlatform::volume_root() {
    const passwd* entry = getpwuid(getuid());
    return fs::path("/media") / (entry != nullptr ? entry->pw_name : "");
}

bool LinuxInstallPlatform::exists(const fs::path& path) {
    std::error_code error;
    // `symlink_status` does not follow links, so a dangling link still counts as present and is
    // moved aside like an installed copy.
    return fs::exists(fs::symlink_status(path, error));
}

std::optional<std::string> LinuxInstallPlatform::installed_version(const fs::path& bundle) {
    return host::read_text_file(bundle / kVersionFile);
}

bool LinuxInstallPlatform::copy_tree(const fs::path& from, const fs::path& to) {
    // `cp -a` keeps modes and symbolic links. If `to` were an existing folder, the tree would land
    // inside it, which is why install_copy clears the staging path first.
    return host::run_and_wait({"cp", "-a", "--", from.string(), to.string()}) == 0;
}

bool LinuxInstallPlatform::remove_tree(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    // Judged by what is left, so a path that was already missing counts as success.
    return !exists(path);
}

bool LinuxInstallPlatform::rename(const fs::path& from, const fs::path& to) {
    // This cannot move a folder to another filesystem; install_copy only renames between siblings.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool LinuxInstallPlatform::open(const fs::path& bundle) {
    return host::start_detached({(bundle / kExecutable).string()});
}

void LinuxInstallPlatform::reveal(const fs::path& path) {
    (void)host::run_and_wait({"xdg-open", path.parent_path().string()});
}

void LinuxInstallPlatform::detach_in_background(const fs::path& volume) {
    // The volume is the script's first argument, never part of its text.
    (void)host::start_detached(
        {"/bin/sh", "-c",
         "for _ in 1 2 3 4 5 6; do sleep 2; gio mount --unmount \"$1\" >/dev/null 2>&1 && exit 0; done", "sh",
         volume.string()});
}

std::optional<std::string> LinuxInstallPlatform::preferred_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string first(value);
        // LANGUAGE may hold a list: "fr:en" gives "fr". A value such as "fr_FR.UTF-8" is returned
        // whole, and pick_language cuts it at the underscore.
        first = first.substr(0, first.find(':'));
        // "C", "POSIX" and forms like "C.UTF-8" name no language, so the next variable is tried.
        if (!first.empty() && first != "C" && first != "POSIX" && !first.starts_with("C.")) {
            return first;
        }
    }
    return std::nullopt;
}

}  // namespace tarvo::install_location
