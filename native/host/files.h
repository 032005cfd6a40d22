#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/result.h"

// Files opened close-on-exec, so that no program the till starts meanwhile keeps one.
namespace tarvo::host {

/// The whole text of a small file; nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> read_text_file(const std::filesystem::path& path);

/// Writes `text` to `path` (created or emptied); false when any step fails.
[[nodiscard]] bool write_text_file(const std::filesystem::path& path, const std::string& text);

enum class WriteMode { CreateNew, Replace };

/// Writes `bytes` to `path`, a path whose links the caller has resolved (the file scope's
/// check). Each folder on the way and the file itself are opened without following a link, so
/// that a folder swapped for a link after the check fails the write rather than redirects it.
/// A write that fails half way leaves no file behind.
[[nodiscard]] Result<bool> write_without_links(const std::filesystem::path& path, const std::string& bytes,
                                               WriteMode mode);

}  // namespace tarvo::host
