/*
 * Replaces an installed application folder with the content of an archive. install_archive drives
 * the InstallSteps in a fixed order: unpack into a fresh hidden folder beside the installation,
 * check the executable, exchange the two folders, then remove the hidden one. That path holds the
 * new version before the exchange and the old one after it, so the same removal serves both a
 * failed and a successful install. Where the file system has no exchange operation, three plain
 * renames take its place.
 */
#include "host/updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/process.h"

namespace tarvo::host::updater {

namespace fs = std::filesystem;

namespace {

Error failure(const std::string& what, int error_number) {
    return Error{"UPDATE_INSTALL_FAILED", what + ": " + std::strerror(error_number)};
}

// A folder that does not exist counts as removed, since remove_all reports no error for it.
Result<Done> remove_folder(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    if (error) {
        return Error{"UPDATE_INSTALL_FAILED", "cannot remove " + folder.string() + ": " + error.message()};
    }
    return Done{};
}

std::string random_suffix() {
    std::random_device device;
    return std::to_string(device()) + std::to_string(device());
}

}  // namespace

Result<Done> InstallSteps::unpack(const fs::path& archive, const fs::path& into) {
    // GNU tar refuses members that would land outside the target folder.
    const std::optional<int> status = run_and_wait(
        {"tar", "--extract", "--gzip", "--no-same-owner", "--file", archive.string(), "--directory", into.string()});
    // An empty status also compares unequal to 0, so a run that yields no exit status fails here
    // as well.
    if (status != 0) {
        return Error{"UPDATE_INSTALL_FAILED", "the update archive could not be unpacked"};
    }
    return Done{};
}

Result<Done> InstallSteps::exchange(const fs::path& a, const fs::path& b) {
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return Done{};
    }
    // These two codes mean that the file system or the kernel lacks the exchange flag. Other
    // errors, such as missing permission, are answered without trying the renames.
    if (errno != EINVAL && errno != ENOSYS) {
        return failure("cannot swap in the new version", errno);
    }
    return exchange_by_renames(a, b, [](const fs::path& from, const fs::path& to) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    });
}

// With `a` = .app.staging-1 and `b` = app: app moves to app.swap-N, .app.staging-1 moves to app,
// and app.swap-N moves to .app.staging-1.
Result<Done> exchange_by_renames(const fs::path& a, const fs::path& b, const Rename& rename) {
    const fs::path aside = b.string() + ".swap-" + random_suffix();
    if (const int error = rename(b, aside); error != 0) {
        return failure("cannot move the installed version aside", error);
    }
    if (const int error = rename(a, b); error != 0) {
        Error cause = failure("cannot move the new version in", error);
        // The original cause is answered even when the way back works; a failed way back only
        // extends its detail.
        if (const int back = rename(aside, b); back != 0) {
            cause.detail += "; the installed version could not be moved back from " + aside.string() + " to " +
                            b.string() + " (" + std::strerror(back) + ") and stays there";
        }
        return cause;
    }
    // From here on failure is no longer answered, because `b` already holds the new version. If
    // the aside copy is deleted, `a` no longer exists, and the caller's later removal of it still
    // succeeds.
    if (rename(aside, a) != 0) {
        // The new version is in; the old one is only left in the wrong place.
        if (Result<Done> removed = remove_folder(aside); !removed) {
            std::fprintf(stderr, "updater: %s\n", removed.error().message().c_str());
        }
    }
    return Done{};
}

Result<Done> InstallSteps::remove_tree(const fs::path& folder) {
    return remove_folder(folder);
}

// For /opt/app and `.staging-42` this gives /opt/.app.staging-42. Sharing the parent folder lets a
// rename do the swap.
fs::path hidden_sibling(const fs::path& folder, const std::string& suffix) {
    std::string name = ".";  // built by appends: GCC 12 misreads "." + string at -O3
    name += folder.filename().string();
    name += suffix;
    return folder.parent_path() / name;
}

Result<Done> install_archive(const fs::path& archive, const fs::path& install_dir,
                             const std::string& executable_name, InstallSteps& steps) {
    // Only a folder the packaging made (it writes VERSION) is replaced, never a build tree.
    std::error_code error;
    if (!fs::is_regular_file(install_dir / "VERSION", error)) {
        return Error{"UPDATE_INSTALL_FAILED", install_dir.string() + " is not an installed application folder"};
    }
    const fs::path staging = hidden_sibling(install_dir, ".staging-" + random_suffix());
    // create_directory answers false for an existing folder, so unpacking never mixes with content
    // already there. `abandon` is not used yet, as this call has no folder of its own to remove.
    if (!fs::create_directory(staging, error) || error) {
        return Error{"UPDATE_INSTALL_FAILED", "cannot create " + staging.string() + ": " + error.message()};
    }
    auto abandon = [&](Error cause) -> Result<Done> {
        (void)steps.remove_tree(staging);
        return cause;
    };
    if (Result<Done> unpacked = steps.unpack(archive, staging); !unpacked) {
        return abandon(unpacked.error());
    }
    const fs::path executable = staging / executable_name;
    struct stat info {};
    // Checked before the exchange, so an archive without a regular file that its owner may execute
    // never replaces the working version.
    if (stat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) {
        return abandon(Error{"UPDATE_INSTALL_FAILED", "the update archive holds no " + executable_name});
    }
    if (Result<Done> swapped = steps.exchange(staging, install_dir); !swapped) {
        return abandon(swapped.error());
    }
    // The new version is in place; an old copy left behind costs disk space, not the install.
    if (Result<Done> removed = steps.remove_tree(staging); !removed) {
        std::fprintf(stderr, "updater: %s\n", removed.error().message().c_str());
    }
    return Done{};
}

}  // namespace tarvo::host::updater
