/*
 * Parses version texts and compares the results. Parsing cuts a text from the back, first the
 * build metadata, then the pre-release part, and leaves a core that must be three numbers.
 * Ordering looks at the core numbers first and at the pre-release identifiers only when those are
 * equal. It relies on the parser having refused empty identifiers and numeric ones with leading
 * zeros.
 */
#include "host/updater/semver.h"

#include <algorithm>
#include <charconv>

namespace tarvo::host::updater {

namespace {

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Accepts "0" but not "01". A value too large for the type makes from_chars report an error, so it
// is refused and does not wrap around.
std::optional<unsigned long long> number(std::string_view text) {
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers' checks can therefore refuse stray separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// Pre-release precedence: numeric identifiers compare as numbers and sort before text ones;
// a version with pre-release identifiers sorts before the same version without.
int compare_pre_release(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() || b.empty()) {
        return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    }
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool a_number = is_digits(a[i]);
        const bool b_number = is_digits(b[i]);
        if (a_number && b_number) {
            // With no leading zeros, the longer digit string is the larger number, so "10" beats
            // "9" whatever the size and nothing can overflow. Equal lengths fall through to the
            // text comparison, which orders digits correctly.
            if (a[i].size() != b[i].size()) {
                return a[i].size() < b[i].size() ? -1 : 1;
            }
        } else if (a_number != b_number) {
            return a_number ? -1 : 1;
        }
        if (const int order = a[i].compare(b[i]); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    // All shared identifiers are equal, so the longer list ranks higher: "rc" sorts before "rc.1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
    if (text.starts_with('v')) {
        text.remove_prefix(1);
    }
    SemVer version;
    // Build metadata must go first, since it may hold hyphens: in "1.2.3+a-b" the dash search
    // would otherwise find a pre-release that is not there.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        for (const std::string_view part : split(version.build, '.')) {
            if (!is_identifier(part)) {
                return std::nullopt;
            }
        }
        text = text.substr(0, plus);
    }
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        for (const std::string_view part : split(text.substr(dash + 1), '.')) {
            // The leading-zero rule is for purely numeric identifiers: "rc.01" is refused, "rc.0a"
            // is accepted. Build metadata above has no such rule.
            if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0')) {
                return std::nullopt;
            }
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    const std::vector<std::string_view> core = split(text, '.');
    if (core.size() != 3) {
        return std::nullopt;
    }
    const auto major = number(core[0]);
    const auto minor = number(core[1]);
    const auto patch = number(core[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

bool versions_differ(const SemVer& running, const SemVer& offered) {
    return running.major != offered.major || running.minor != offered.minor ||
           running.patch != offered.patch || running.pre_release != offered.pre_release ||
           running.build != offered.build;
}

// The first core field that differs decides, so 1.10.0 is newer than 1.9.0.
bool is_newer(const SemVer& running, const SemVer& offered) {
    if (running.major != offered.major) {
        return offered.major > running.major;
    }
    if (running.minor != offered.minor) {
        return offered.minor > running.minor;
    }
    if (running.patch != offered.patch) {
        return offered.patch > running.patch;
    }
    // The offered version is passed first, so a positive result means it ranks higher. Running
    // 1.2.3-rc.1 with 1.2.3 offered gives true; equal versions give false.
    return compare_pre_release(offered.pre_release, running.pre_release) > 0;
}

}  // namespace tarvo::host::updater
