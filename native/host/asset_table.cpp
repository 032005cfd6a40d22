/*
 * Finds embedded files through a two-level perfect hash and decompresses them on demand. A path's
 * hash picks a bucket, the bucket's displacement picks the slot, and the record there locates the
 * Brotli bytes in the blob. Records and paths are views into the embedded data, while file
 * contents are returned as fresh strings.
 */
#include "host/asset_table.h"

#include <brotli/decode.h>

#include "host/perfect_hash.h"

namespace tarvo::host {

const AssetRecord* AssetTable::find(std::string_view path) const noexcept {
    // Without slots or displacements there is nothing to index, and both sizes are used to reduce
    // the hash below.
    if (assets_->slots.empty() || assets_->displacements.empty()) {
        return nullptr;
    }
    const std::uint64_t h = perfect_hash::hash(path, assets_->seed);
    const std::uint32_t displacement =
        assets_->displacements[perfect_hash::bucket(h, assets_->displacements.size())];
    const AssetRecord& record =
        assets_->slots[perfect_hash::slot(h, displacement, assets_->slots.size())];
    // Any string hashes to some slot, so the stored path must be compared. The empty path is
    // refused because it would equal the path of an unused slot.
    return !path.empty() && record.path == path ? &record : nullptr;
}

std::optional<std::string> AssetTable::read(std::string_view path) const {
    const AssetRecord* record = find(path);
    if (record == nullptr) {
        return std::nullopt;
    }
    return read(*record);
}

std::optional<std::string> AssetTable::read(const AssetRecord& record) const {
    std::string bytes(record.size, '\0');
    // Holds the buffer's capacity going in and the number of bytes written coming out.
    std::size_t decoded = bytes.size();
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        record.compressed_size, assets_->blob + record.offset, &decoded,
        reinterpret_cast<std::uint8_t*>(bytes.data()));
    // The size check catches a stream that decodes without error but yields fewer bytes than
    // recorded.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != record.size) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::string_view> AssetTable::paths() const {
    std::vector<std::string_view> out;
    for (const AssetRecord& record : assets_->slots) {
        if (!record.path.empty()) {
            out.push_back(record.path);
        }
    }
    return out;
}

std::vector<std::string_view> AssetTable::script_hashes() const {
    std::vector<std::string_view> out;
    for (const AssetRecord& record : assets_->slots) {
        if (!record.script_hash.empty()) {
            out.push_back(record.script_hash);
        }
    }
    return out;
}

std::span<const std::string_view> AssetTable::inline_script_hashes(std::string_view page) const {
    for (const PageScriptHashes& entry : assets_->inline_script_hashes) {
        if (entry.path == page) {
            return entry.hashes;
        }
    }
    return {};
}

}  // namespace tarvo::host
