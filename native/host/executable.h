#pragma once

#include <filesystem>

namespace tarvo::host {

/// Where this process's executable was installed when the process started. An update swaps the
/// install folder, after which /proc/self/exe names the deleted old file; restarting and the
/// updater use this path, so that they reach the version now installed there. Empty when the
/// kernel could not say.
[[nodiscard]] const std::filesystem::path& installed_executable();

}  // namespace tarvo::host
