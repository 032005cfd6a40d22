/*
 * Checks file paths and addresses against the patterns a service was given. A path is made
 * canonical, then compared component by component with the folder its pattern names, after that
 * folder has itself been vetted. An address is split into scheme, host and port, and the same
 * parser reads origin patterns, so both sides are normalised alike. Whatever cannot be resolved or
 * parsed is refused.
 */
#include "host/scope.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tarvo::host {

namespace fs = std::filesystem;

namespace {

// Resolves links in the part of the path that exists and normalises the remainder by text, so a
// file about to be created can be checked too.
std::optional<fs::path> canonical_form(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

bool is_within(const fs::path& path, const fs::path& folder) {
    // Compares whole components, so /d/Downloads2 is not within /d/Downloads. The second condition
    // requires something left over, which means a folder is not within itself.
    auto [folder_end, path_it] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end() && path_it != path.end();
}

// A folder that is the home folder, or holds one of the folders kept apart, would open them
// all to the pages: such a folder counts as unknown.
bool holds_kept_folders(const fs::path& folder, const ScopeFolders& folders) {
    const std::optional<fs::path> home = canonical_form(folders.home);
    if (folder == folder.root_path() || (home && folder == *home)) {
        return true;
    }
    return std::any_of(folders.kept_apart.begin(), folders.kept_apart.end(), [&](const fs::path& kept) {
        const std::optional<fs::path> resolved = canonical_form(kept);
        return resolved && (*resolved == folder || is_within(*resolved, folder));
    });
}

std::optional<fs::path> folder_named(std::string_view variable, const ScopeFolders& folders) {
    // "$DOWNLOAD" is the one variable understood here; a pattern with another name yields no
    // folder and therefore allows nothing.
    if (variable != "$DOWNLOAD" || folders.downloads.empty()) {
        return std::nullopt;
    }
    const std::optional<fs::path> folder = canonical_form(folders.downloads);
    if (!folder || holds_kept_folders(*folder, folders)) {
        return std::nullopt;
    }
    return folder;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_scheme_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<fs::path> FileScope::resolve(const fs::path& path, const ScopeFolders& folders) const {
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    const std::optional<fs::path> target = canonical_form(path);
    if (!target) {
        return std::nullopt;
    }
    for (const std::string& pattern : patterns_) {
        const bool subtree = pattern.ends_with("/**");
        const std::string_view variable =
            std::string_view(pattern).substr(0, subtree ? pattern.size() - 3 : pattern.size());
        const std::optional<fs::path> base = folder_named(variable, folders);
        if (!base) {
            continue;
        }
        // The subtree form excludes the folder itself, so allowing both takes two patterns.
        if (subtree ? is_within(*target, *base) : *target == *base) {
            return target;
        }
    }
    return std::nullopt;
}

std::optional<ParsedUrl> parse_url(std::string_view url) {
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) {
            return c <= 0x20 || c == 0x7f;
        })) {
        return std::nullopt;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0])) ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char)) {
        return std::nullopt;
    }
    ParsedUrl parsed;
    parsed.scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return parsed;
    }
    parsed.has_authority = true;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);  // user information never counts as the host
    }
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 host contains colons of its own, so the port is looked for after the bracket:
    // "[::1]:8080" gives host "[::1]" and port 8080.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) {
                return std::nullopt;
            }
            port = after.substr(1);
        }
    } else if (const std::size_t port_colon = authority.rfind(':');
               port_colon != std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    parsed.host = lower(host);
    // A colon with nothing after it counts as no port, the same as leaving it out.
    if (!port.empty()) {
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops at the first character that is not a digit, so the end check is what
        // refuses "80a".
        if (error != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) {
            return std::nullopt;
        }
        parsed.port = value;
    }
    return parsed;
}

bool UrlScope::allows(std::string_view url) const {
    const std::optional<ParsedUrl> target = parse_url(url);
    if (!target) {
        return false;
    }
    for (const std::string& pattern : patterns_) {
        const std::string_view text = pattern;
        const bool needs_authority = text.ends_with("://*");
        if (needs_authority || text.ends_with(":*")) {
            if (lower(text.substr(0, text.find(':'))) == target->scheme &&
                (!needs_authority || target->has_authority)) {
                return true;
            }
            continue;
        }
        const std::optional<ParsedUrl> origin = parse_url(text);
        if (origin && origin->has_authority && target->has_authority &&
            origin->scheme == target->scheme && origin->host == target->host &&
            origin->port == target->port) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvo::host
