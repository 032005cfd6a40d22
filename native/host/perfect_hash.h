#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The embedded asset table is a hash-and-displace perfect hash: one 64-bit hash of the path
// picks a bucket (high half) and, with that bucket's displacement, a slot (low half). The build
// tool and the run-time lookup share these functions so that they can never disagree.
namespace tarvo::host::perfect_hash {

[[nodiscard]] constexpr std::uint64_t hash(std::string_view key, std::uint64_t seed) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;  // FNV-1a ...
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;  // ... with a splitmix64 finish so that both halves are well mixed
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

[[nodiscard]] constexpr std::size_t bucket(std::uint64_t h, std::size_t bucket_count) noexcept {
    return static_cast<std::size_t>(h >> 32) % bucket_count;
}

[[nodiscard]] constexpr std::size_t slot(std::uint64_t h, std::uint32_t displacement,
                                         std::size_t slot_count) noexcept {
    const std::uint32_t low = static_cast<std::uint32_t>(h);
    return static_cast<std::size_t>(low ^ (displacement * 0x9e3779b1U)) % slot_count;
}

}  // namespace tarvo::host::perfect_hash
