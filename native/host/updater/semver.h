#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::host::updater {

/// A semantic version: major.minor.patch, pre-release identifiers and build metadata.
struct SemVer {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    std::vector<std::string> pre_release;
    std::string build;

    /// Reads "1.2.3", "1.2.3-rc.1", "1.2.3+build.5" (a leading "v" is accepted).
    [[nodiscard]] static std::optional<SemVer> parse(std::string_view text);
};

/// True when anything differs, build metadata included: the repair path installs whatever
/// other version the release server offers, older ones too.
[[nodiscard]] bool versions_differ(const SemVer& running, const SemVer& offered);

/// True when `offered` has a higher precedence than `running` (build metadata ignored): the
/// ordinary update check offers only newer versions.
[[nodiscard]] bool is_newer(const SemVer& running, const SemVer& offered);

}  // namespace tarvo::host::updater
