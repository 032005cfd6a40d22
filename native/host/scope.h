#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::host {

/// Folders of the user that scope patterns may name (`$DOWNLOAD`, ...), and the folders no such
/// folder may hold: the home folder and the configuration, data and cache folders (a desktop
/// set-up can name the home folder itself as the Downloads folder).
struct ScopeFolders {
    std::filesystem::path downloads;
    std::filesystem::path home;
    std::vector<std::filesystem::path> kept_apart;
};

/// File paths a service may touch. Patterns are `$VAR` (the folder itself) or `$VAR/**`
/// (everything below it). Paths are compared after resolving `..` and symbolic links, so that
/// neither can lead out of an allowed folder.
class FileScope {
public:
    FileScope() = default;
    explicit FileScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

    [[nodiscard]] bool allows(const std::filesystem::path& path, const ScopeFolders& folders) const {
        return resolve(path, folders).has_value();
    }
    /// The path with `..` and links resolved when the scope allows it; nothing otherwise.
    [[nodiscard]] std::optional<std::filesystem::path> resolve(const std::filesystem::path& path,
                                                               const ScopeFolders& folders) const;

private:
    std::vector<std::string> patterns_;
};

/// The parts of an address that scope checks look at.
struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case, empty for addresses without an authority (mailto:)
    std::optional<int> port;
    bool has_authority = false;
};

/// Reads an absolute address; nothing when it is malformed or holds blanks or control bytes.
[[nodiscard]] std::optional<ParsedUrl> parse_url(std::string_view url);

/// Addresses a service may reach. Patterns: `scheme:*` or `scheme://*` (any address of that
/// scheme) and `scheme://host[:port]` (that origin, any path).
class UrlScope {
public:
    UrlScope() = default;
    explicit UrlScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

    [[nodiscard]] bool allows(std::string_view url) const;

private:
    std::vector<std::string> patterns_;
};

/// The scopes of the file, HTTP and opener services.
struct Scopes {
    FileScope fs;
    UrlScope http;
    UrlScope opener;
};

}  // namespace tarvo::host
