#include "host/executable.h"

#include <system_error>

namespace tarvo::host {

namespace {

std::filesystem::path read_own_executable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// Read while the process starts, before any update can have replaced the folder.
const std::filesystem::path kInstalledAtStart = read_own_executable();

}  // namespace

const std::filesystem::path& installed_executable() {
    return kInstalledAtStart;
}

}  // namespace tarvo::host
