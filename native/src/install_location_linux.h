#pragma once

#include <functional>

#include "install_location.h"

namespace tarvo::install_location {

/// The guard's system on a Linux desktop: the executable from /proc, mount flags from statvfs,
/// removable volumes under /media/<user>, applications under ~/Applications, the desktop's
/// tools to open and eject. Dialogs and the exit go through the host, on its main thread.
class LinuxInstallPlatform final : public InstallPlatform {
public:
    LinuxInstallPlatform(std::function<bool(const DialogTexts&)> ask, std::function<void()> request_exit)
        : ask_(std::move(ask)), request_exit_(std::move(request_exit)) {}

    std::optional<std::filesystem::path> executable_path() override;
    std::optional<bool> is_read_only_mount(const std::filesystem::path& path) override;
    std::filesystem::path install_root() override;
    std::filesystem::path volume_root() override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> installed_version(const std::filesystem::path& bundle) override;
    bool copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool remove_tree(const std::filesystem::path& path) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool open(const std::filesystem::path& bundle) override;
    void reveal(const std::filesystem::path& path) override;
    void detach_in_background(const std::filesystem::path& volume) override;
    std::optional<std::string> preferred_language() override;
    bool ask(const DialogTexts& texts) override { return ask_(texts); }
    void request_exit() override { request_exit_(); }

private:
    std::function<bool(const DialogTexts&)> ask_;
    std::function<void()> request_exit_;
};

}  // namespace tarvo::install_location
