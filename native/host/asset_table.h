#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::host {

/// One embedded file: its path and where its Brotli bytes sit in the blob.
struct AssetRecord {
    std::string_view path;         // empty for an unused slot
    std::uint32_t offset = 0;      // into the blob
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;        // once decompressed
    std::string_view script_hash;  // CSP source of a script file, empty for other files
};

/// The CSP sources of a page's inline scripts.
struct PageScriptHashes {
    std::string_view path;
    std::span<const std::string_view> hashes;
};

/// What the build embeds: the perfect-hash table, the compressed bytes and the script hashes.
struct EmbeddedAssets {
    std::uint64_t seed = 0;
    std::span<const std::uint32_t> displacements;
    std::span<const AssetRecord> slots;
    const unsigned char* blob = nullptr;
    std::span<const PageScriptHashes> inline_script_hashes;
};

/// Read access to the embedded files by exact path.
class AssetTable {
public:
    explicit AssetTable(const EmbeddedAssets& assets) : assets_(&assets) {}

    /// One hash and one comparison; nullptr when the path is not embedded.
    [[nodiscard]] const AssetRecord* find(std::string_view path) const noexcept;

    /// The file's bytes; nothing when the path is not embedded or its bytes are damaged.
    [[nodiscard]] std::optional<std::string> read(std::string_view path) const;
    [[nodiscard]] std::optional<std::string> read(const AssetRecord& record) const;

    /// Every embedded path, in slot order.
    [[nodiscard]] std::vector<std::string_view> paths() const;

    /// The CSP sources of every script file of the table, in slot order.
    [[nodiscard]] std::vector<std::string_view> script_hashes() const;

    /// The CSP sources of the inline scripts of one page (empty for most pages).
    [[nodiscard]] std::span<const std::string_view> inline_script_hashes(std::string_view page) const;

private:
    const EmbeddedAssets* assets_;
};

}  // namespace tarvo::host
