#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo::install_location {

/// The four texts of one dialog, with "{app}" already replaced.
struct DialogTexts {
    std::string title;
    std::string message;
    std::string accept;
    std::string decline;
};

/// What the guard needs from the system. The decision logic runs on any implementation; the
/// Linux one answers from /proc, statvfs and the desktop's tools.
class InstallPlatform {
public:
    virtual ~InstallPlatform() = default;

    [[nodiscard]] virtual std::optional<std::filesystem::path> executable_path() = 0;
    /// Nothing when the mount flags cannot be read.
    [[nodiscard]] virtual std::optional<bool> is_read_only_mount(const std::filesystem::path& path) = 0;
    [[nodiscard]] virtual std::filesystem::path install_root() = 0;
    [[nodiscard]] virtual std::filesystem::path volume_root() = 0;
    [[nodiscard]] virtual bool exists(const std::filesystem::path& path) = 0;
    /// The version of the application installed at `bundle`; nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::string> installed_version(const std::filesystem::path& bundle) = 0;
    [[nodiscard]] virtual bool copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    /// Recursive; true when nothing is left at `path`.
    virtual bool remove_tree(const std::filesystem::path& path) = 0;
    [[nodiscard]] virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    /// Opens the application at `bundle`; false when that could not be started.
    [[nodiscard]] virtual bool open(const std::filesystem::path& bundle) = 0;
    virtual void reveal(const std::filesystem::path& path) = 0;
    /// Starts ejecting the volume in the background (a few tries) without waiting.
    virtual void detach_in_background(const std::filesystem::path& volume) = 0;
    /// The user's first preferred language, e.g. "fr-FR".
    [[nodiscard]] virtual std::optional<std::string> preferred_language() = 0;
    /// Shows a blocking dialog with two buttons in front of the application; true on accept.
    [[nodiscard]] virtual bool ask(const DialogTexts& texts) = 0;
    /// Ends the application with status 0.
    virtual void request_exit() = 0;
};

/// The language whose texts the guard shows: the preferred language's primary part when the
/// guard has texts for it, else English.
[[nodiscard]] std::string_view pick_language(const std::optional<std::string>& preferred);

/// Compares two version texts by their runs of digits, the shorter padded with zeros:
/// negative, zero or positive as `a` is older than, equal to or newer than `b`.
[[nodiscard]] int compare_versions(std::string_view a, std::string_view b);

/// The bundle the executable belongs to: its nearest ancestor (itself included) named "*.app".
[[nodiscard]] std::optional<std::filesystem::path> bundle_of(const std::filesystem::path& executable);

/// One pass of the guard: offers to install the running copy when it runs from a read-only
/// volume or a translocated place, or to open an installed copy that is as new or newer.
void check_install_location(InstallPlatform& platform, std::string_view running_version);

}  // namespace tarvo::install_location
