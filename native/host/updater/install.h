#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "host/result.h"

namespace tarvo::host::updater {

using Done = std::monostate;

/// The file-system steps of an install, one call each, so that tests can fail any of them.
class InstallSteps {
public:
    virtual ~InstallSteps() = default;
    /// Unpacks a .tar.gz archive into an existing empty folder.
    virtual Result<Done> unpack(const std::filesystem::path& archive, const std::filesystem::path& into);
    /// Swaps two folders so that each name holds the other's content, atomically where the file
    /// system can.
    virtual Result<Done> exchange(const std::filesystem::path& a, const std::filesystem::path& b);
    virtual Result<Done> remove_tree(const std::filesystem::path& folder);
};

/// Renames `from` to `to`: 0, or the errno of the failure.
using Rename = std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;

/// The swap on a file system without an atomic exchange: `b` moved aside, `a` moved to `b`,
/// the aside copy moved to `a`. When `a` cannot take its place the aside copy is moved back;
/// if that fails too, the error says where the installed version was left.
Result<Done> exchange_by_renames(const std::filesystem::path& a, const std::filesystem::path& b,
                                 const Rename& rename);

/// A hidden path beside `folder` on the same file system: ".<name><suffix>".
[[nodiscard]] std::filesystem::path hidden_sibling(const std::filesystem::path& folder, const std::string& suffix);

/// Replaces the installed application folder (one holding a VERSION file) with the archive's
/// content. The new version is
/// unpacked beside the installed one and swapped in, so that one complete version is installed
/// at every instant; the old one is removed only after the swap. Any failure before the swap
/// leaves the installed version untouched and answers the error.
Result<Done> install_archive(const std::filesystem::path& archive, const std::filesystem::path& install_dir,
                             const std::string& executable_name, InstallSteps& steps);

}  // namespace tarvo::host::updater
