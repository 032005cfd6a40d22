// Build step: turns the application's configuration and the built interface (dist/) into the
// generated context of the executable: the configuration with its deployment settings filled in,
// every file compressed with Brotli in a perfect-hash table, and the CSP hashes of the scripts.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/perfect_hash.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The six paths are required and checked in parse_options. Only quality has a default, the
// strongest level that Brotli offers.
struct Options {
    fs::path config, deployment, dist, cache, out_cpp, out_blob;
    int quality = BROTLI_MAX_QUALITY;
};

// Filled in stages by read_dist: path, bytes and digest for each file, inline_script_hashes for
// .html files only, and compressed last, once the list is sorted. The index of an asset in that
// sorted list then identifies it in the hash table, in the blob offsets and in the generated array
// names.
struct Asset {
    std::string path;  // "/..." inside the table
    std::string bytes;
    std::string digest;  // raw SHA-256
    std::string compressed;
    std::vector<std::string> inline_script_hashes;
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path.string());
    }
    std::ostringstream out;
    // An empty file gives an empty string: the insertion then sets the fail bit on out, which is
    // not checked, and the test below looks only at in.
    out << in.rdbuf();
    if (in.bad()) {
        fail("cannot read " + path.string());
    }
    return out.str();
}

// Writes only when the content differs, so that an unchanged interface rebuilds nothing.
void write_if_changed(const fs::path& path, const std::string& content) {
    std::error_code error;
    // With an error code the check does not throw. A path that cannot be examined counts as absent
    // and goes on to the write below, which reports a failure.
    if (fs::exists(path, error)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream current;
        current << in.rdbuf();
        if (current.str() == content) {
            return;
        }
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        fail("cannot write " + path.string());
    }
}

// Returns the 32 raw bytes, not text. hex turns them into a cache file name and base64 into a CSP
// source.
std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        fail("SHA-256 failed");
    }
    return std::string(reinterpret_cast<char*>(digest), size);
}

std::string base64(const std::string& bytes) {
    // Base64 gives four characters for each started group of three bytes, and EVP_EncodeBlock adds
    // a terminating NUL, hence the extra byte. A 32-byte digest needs 4 * 11 + 1 = 45 bytes; the
    // resize below then drops the NUL and leaves 44 characters.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned here: a negative char would shift to a negative index. For 0xa7
    // the two lookups give "a" and "7".
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The single quotes belong to the CSP syntax for a hash source, so callers can use the result as
// it stands.
std::string csp_hash(const std::string& bytes) {
    return "'sha256-" + base64(sha256(bytes)) + "'";
}

// "${name}" strings take the deployment's value; an array value is spliced into its array.
json expand(const json& value, const json& deployment) {
    // Returns nothing for text that is not a placeholder, so that the caller keeps the original
    // value. The whole string must be the placeholder: "x${a}" stays unchanged.
    auto lookup = [&](const std::string& text) -> std::optional<json> {
        if (!text.starts_with("${") || !text.ends_with("}")) {
            return std::nullopt;
        }
        // Removes the two leading characters and the closing brace. "${a.b}" has six characters,
        // so this takes three from position 2, "a.b", which becomes the JSON pointer "/a/b" below.
        const std::string name = text.substr(2, text.size() - 3);
        std::string pointer_text = name;
        std::replace(pointer_text.begin(), pointer_text.end(), '.', '/');
        pointer_text.insert(pointer_text.begin(), '/');
        const json::json_pointer pointer(pointer_text);
        // A setting that is absent stops the build instead of leaving the placeholder in the
        // embedded configuration.
        if (!deployment.contains(pointer)) {
            fail("the deployment settings have no " + name);
        }
        return deployment.at(pointer);
    };
    if (value.is_string()) {
        // The setting replaces the string with its own JSON type, be it a number, an object or an
        // array. It is not expanded again, so a placeholder inside the deployment settings stays
        // as text.
        return lookup(value.get<std::string>()).value_or(value);
    }
    if (value.is_array()) {
        json out = json::array();
        for (const json& item : value) {
            const std::optional<json> setting =
                item.is_string() ? lookup(item.get<std::string>()) : std::nullopt;
            // With x set to ["b", "c"], ["a", "${x}"] becomes ["a", "b", "c"], and an empty array
            // removes the element. Only arrays named by a placeholder are spliced; an array
            // written directly in the configuration stays nested through expand.
            if (setting && setting->is_array()) {
                for (const json& part : *setting) {
                    out.push_back(part);
                }
            } else {
                out.push_back(setting ? *setting : expand(item, deployment));
            }
        }
        return out;
    }
    if (value.is_object()) {
        json out = json::object();
        // Only the values are expanded; keys are copied as they are.
        for (const auto& [key, item] : value.items()) {
            out[key] = expand(item, deployment);
        }
        return out;
    }
    return value;
}

std::string compress(const std::string& bytes, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // On entry size is the capacity of the buffer; on success the encoder replaces it with the
    // number of bytes written, to which out is then cut.
    std::size_t size = out.size();
    if (BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
        fail("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

// Compressed bytes are kept by content digest: quality 11 costs about a second per 400 KB.
std::string compress_cached(const Asset& asset, const Options& options) {
    // The quality is part of the name, since the same content compresses to different bytes at
    // another level. Without it, a changed --quality would still return the old results.
    const fs::path cached =
        options.cache / (hex(asset.digest) + "-q" + std::to_string(options.quality) + ".br");
    std::error_code error;
    if (fs::exists(cached, error)) {
        return read_file(cached);
    }
    std::string compressed = compress(asset.bytes, options.quality);
    fs::create_directories(options.cache);
    // Two files with equal content share a digest and may be compressed at the same time, so each
    // thread writes to a partial file of its own.
    const fs::path partial = cached.string() + ".part" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        // The inner scope closes the stream, and so flushes it, before the rename gives the file
        // its final name.
        std::ofstream out(partial, std::ios::binary);
        out << compressed;
    }
    // A failed rename does not stop the build: the result is returned from memory, and the next
    // run compresses the file again if the cache entry is absent.
    fs::rename(partial, cached, error);
    return compressed;
}

// The inline scripts of a page: every <script> element without a src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
    // The search runs on a lowercase copy because HTML tag names ignore case. Lowering works byte
    // by byte and keeps the length, so positions found here are valid in html too.
    std::string lowered = html;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = lowered.find("<script", at)) != std::string::npos) {
        const std::size_t tag_end = lowered.find('>', at);
        if (tag_end == std::string::npos) {
            fail("unterminated <script> tag");
        }
        const std::size_t close = lowered.find("</script", tag_end);
        if (close == std::string::npos) {
            fail("unterminated <script> element");
        }
        const std::string attributes = lowered.substr(at + 7, tag_end - at - 7);
        // The whitespace before src matters: it keeps an attribute such as data-src from marking
        // an inline script as external.
        const bool external = attributes.find(" src=") != std::string::npos ||
                              attributes.find("\tsrc=") != std::string::npos ||
                              attributes.find("\nsrc=") != std::string::npos;
        if (!external) {
            // Taken from html, not from the lowercase copy, because the hash must cover the exact
            // bytes between the tags. For "<script>go()</script>" tag_end is 7 and close is 12, so
            // four characters from position 8 are taken: "go()".
            out.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        }
        // The search goes on from the closing tag, which cannot match "<script" itself because of
        // its slash. Text inside the script just read is therefore not taken for another tag.
        at = close;
    }
    return out;
}

std::vector<Asset> read_dist(const Options& options) {
    std::error_code error;
    if (!fs::is_directory(options.dist, error)) {
        fail("the built interface folder " + options.dist.string() +
             " is missing: build the interface first");
    }
    std::vector<Asset> assets;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(options.dist)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // The generic form uses forward slashes on every platform, as the table paths need.
        const std::string relative = fs::relative(entry.path(), options.dist).generic_string();
        Asset asset{.path = "/" + relative, .bytes = read_file(entry.path()), .digest = {},
                    .compressed = {}, .inline_script_hashes = {}};
        asset.digest = sha256(asset.bytes);
        if (asset.path.ends_with(".html")) {
            for (const std::string& script : inline_scripts(asset.bytes)) {
                asset.inline_script_hashes.push_back(csp_hash(script));
            }
        }
        assets.push_back(std::move(asset));
    }
    // This also guarantees that the list is not empty for the steps that follow.
    if (std::none_of(assets.begin(), assets.end(),
                     [](const Asset& a) { return a.path == "/index.html"; })) {
        fail(options.dist.string() + " holds no index.html");
    }
    // Directory iteration has no defined order. Sorting makes the table, the blob and the
    // generated source the same for the same input, which write_if_changed relies on to leave the
    // files alone.
    std::sort(assets.begin(), assets.end(),
              [](const Asset& a, const Asset& b) { return a.path < b.path; });

    std::vector<std::future<std::string>> jobs;
    // hardware_concurrency may return 0 when the number is unknown, and a step of 0 would keep the
    // loop below from advancing.
    const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
    // Compresses in batches of one thread per processor: 10 files with 4 workers run as 0-3, 4-7
    // and 8-9. The jobs hold references to the assets, so the vector must not grow or be reordered
    // while they run.
    for (std::size_t start = 0; start < assets.size(); start += workers) {
        jobs.clear();
        for (std::size_t i = start; i < std::min(assets.size(), start + workers); ++i) {
            jobs.push_back(std::async(std::launch::async, compress_cached, std::cref(assets[i]),
                                      std::cref(options)));
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            // get waits for the job and rethrows its exception here. Results are stored by index,
            // so the order in which jobs finish does not matter.
            assets[start + i].compressed = jobs[i].get();
        }
    }
    return assets;
}

// The result of a successful search: each asset index stands in exactly one slot, and
// displacements holds one value per bucket, chosen so that the members of that bucket land in free
// slots.
struct PerfectHash {
    std::uint64_t seed = 0;
    std::vector<std::uint32_t> displacements;
    std::vector<int> slot_to_asset;  // -1 for a free slot
};

// Tries to place the assets under one seed and returns nothing if some bucket does not fit. Paths
// are first grouped into buckets by hash; then each bucket gets the first displacement that sends
// its members to distinct free slots.
std::optional<PerfectHash> try_seed(const std::vector<Asset>& assets, std::uint64_t seed) {
    namespace ph = tarvo::host::perfect_hash;
    // About one slot in nine stays free, which makes the last buckets easier to place, and buckets
    // hold about four paths on average. For 20 assets this gives 20 + 2 + 1 = 23 slots and 20 / 4
    // + 1 = 6 buckets. The added 1 keeps both counts above zero.
    const std::size_t slot_count = assets.size() + assets.size() / 8 + 1;
    const std::size_t bucket_count = assets.size() / 4 + 1;
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    std::vector<std::uint64_t> hashes(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        hashes[i] = ph::hash(assets[i].path, seed);
        buckets[ph::bucket(hashes[i], bucket_count)].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    for (std::size_t i = 0; i < bucket_count; ++i) {
        order[i] = i;
    }
    // The fullest buckets go first, while most slots are free, since they are the hardest to
    // place. The stable sort keeps equal sizes in index order, so the same input gives the same
    // table.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });
    PerfectHash out{.seed = seed, .displacements = std::vector<std::uint32_t>(bucket_count, 0),
                    .slot_to_asset = std::vector<int>(slot_count, -1)};
    for (const std::size_t b : order) {
        // Sizes only fall along this order, so the remaining buckets are empty as well and keep
        // displacement 0.
        if (buckets[b].empty()) {
            break;
        }
        bool placed = false;
        for (std::uint32_t d = 0; d < (1U << 16) && !placed; ++d) {
            std::vector<std::size_t> slots;
            for (const std::size_t item : buckets[b]) {
                const std::size_t s = ph::slot(hashes[item], d, slot_count);
                // A slot may be taken by an earlier bucket or by another member of this one.
                // Either case ends the attempt with fewer slots than members, and the table is
                // written only after the whole bucket fits, so nothing has to be undone.
                if (out.slot_to_asset[s] != -1 ||
                    std::find(slots.begin(), slots.end(), s) != slots.end()) {
                    break;
                }
                slots.push_back(s);
            }
            if (slots.size() == buckets[b].size()) {
                for (std::size_t k = 0; k < slots.size(); ++k) {
                    out.slot_to_asset[slots[k]] = static_cast<int>(buckets[b][k]);
                }
                out.displacements[b] = d;
                placed = true;
            }
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    return out;
}

// Repeats the search with up to 999 seeds. The multiplier is odd, so the products, which wrap at
// 64 bits, are all different. The product itself is stored as the seed and written to the
// generated source.
PerfectHash build_perfect_hash(const std::vector<Asset>& assets) {
    for (std::uint64_t seed = 1; seed < 1000; ++seed) {
        if (std::optional<PerfectHash> found = try_seed(assets, seed * 0x9e3779b97f4a7c15ULL)) {
            return *found;
        }
    }
    fail("no perfect hash found for the asset table");
}

// Produces a quoted C++ literal in plain ASCII. A newline becomes \012 and the byte 0xc3 becomes
// \303. The question mark is escaped too, so that no trigraph can form.
std::string c_string(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            // Octal escapes of three digits never run into the next character.
            static constexpr char kOctal[] = "01234567";
            out += '\\';
            out += kOctal[(c >> 6) & 7];
            out += kOctal[(c >> 3) & 7];
            out += kOctal[c & 7];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string generate_source(const std::vector<Asset>& assets, const PerfectHash& table,
                            const std::string& config, const fs::path& blob) {
    std::ostringstream out;
    // The blob path is quoted twice: the inner c_string makes the string that .incbin reads, and
    // the outer one quotes the whole assembler text for C++. The .previous directive returns to
    // the section that was active before, so that the compiler's own output is not moved into
    // .rodata.
    out << "// Generated by gen_context from the configuration and the built interface.\n"
        << "#include \"context/embedded.h\"\n\n"
        << "#include <cstdint>\n#include <string_view>\n\n"
        << "__asm__(" << c_string(".section .rodata\n.balign 16\n.global tarvo_embedded_blob\n"
                                  "tarvo_embedded_blob:\n.incbin " + c_string(blob.string()) +
                                  "\n.previous\n")
        << ");\n"
        << "extern \"C\" const unsigned char tarvo_embedded_blob[];\n\n"
        << "namespace tarvo::context {\nnamespace {\n\nusing namespace std::string_view_literals;\n\n";

    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Pages without inline scripts get no array, since an array of zero elements is not valid
        // C++. The asset index in the name keeps the arrays apart and lets kPages refer to them.
        if (!assets[i].inline_script_hashes.empty()) {
            out << "constexpr std::string_view kInline" << i << "[] = {";
            for (const std::string& hash : assets[i].inline_script_hashes) {
                out << c_string(hash) << "sv, ";
            }
            out << "};\n";
            pages.push_back(i);
        }
    }
    out << "constexpr host::PageScriptHashes kPages[] = {";
    for (const std::size_t i : pages) {
        out << "{" << c_string(assets[i].path) << "sv, kInline" << i << "}, ";
    }
    // The empty last entry keeps kPages valid when no page has inline scripts. The span written
    // below takes its length from pages.size() and so leaves this entry out.
    out << "{}};\n\nconstexpr std::uint32_t kDisplacements[] = {";
    for (const std::uint32_t d : table.displacements) {
        out << d << "U, ";
    }
    out << "};\n\nconstexpr host::AssetRecord kSlots[] = {\n";
    // Offsets follow asset order, not slot order, and must match the way main joins the compressed
    // files. Sizes of 100, 40 and 7 give offsets 0, 100 and 140. They are 32-bit, so the blob must
    // stay below 4 GiB.
    std::vector<std::uint32_t> offsets(assets.size());
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        offsets[i] = offset;
        offset += static_cast<std::uint32_t>(assets[i].compressed.size());
    }
    // Records are written in slot order, with an empty one for each free slot, because a position
    // in kSlots is the slot number that the hash yields.
    for (const int index : table.slot_to_asset) {
        if (index < 0) {
            out << "    {},\n";
            continue;
        }
        const Asset& asset = assets[static_cast<std::size_t>(index)];
        const bool script = asset.path.ends_with(".js") || asset.path.ends_with(".mjs");
        out << "    {" << c_string(asset.path) << "sv, " << offsets[static_cast<std::size_t>(index)]
            << "U, " << asset.compressed.size() << "U, " << asset.bytes.size() << "U, "
            << (script ? c_string(csp_hash(asset.bytes)) + "sv" : std::string("{}")) << "},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "const host::EmbeddedAssets& embedded_assets() {\n"
        << "    static const host::EmbeddedAssets assets{\n"
        << "        " << table.seed << "ULL, kDisplacements, kSlots, tarvo_embedded_blob,\n"
        << "        std::span<const host::PageScriptHashes>(kPages, " << pages.size() << ")};\n"
        << "    return assets;\n}\n\n"
        << "std::string_view embedded_config() {\n    return " << c_string(config)
        << "sv;\n}\n\n}  // namespace tarvo::context\n";
    return out.str();
}

Options parse_options(int argc, char** argv) {
    Options options;
    std::map<std::string, fs::path*> paths{
        {"--config", &options.config},     {"--deployment", &options.deployment},
        {"--dist", &options.dist},         {"--cache", &options.cache},
        {"--out-cpp", &options.out_cpp},   {"--out-blob", &options.out_blob},
    };
    // Arguments are read as pairs of flag and value, and a repeated flag overwrites the earlier
    // value. A quality that is not a number makes stoi throw, which main reports.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--quality") {
            options.quality = std::stoi(argv[i + 1]);
        } else if (const auto it = paths.find(flag); it != paths.end()) {
            *it->second = argv[i + 1];
        } else {
            fail("unknown option " + flag);
        }
    }
    for (const auto& [flag, path] : paths) {
        if (path->empty()) {
            fail("missing option " + flag);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse_options(argc, argv);
        const json config =
            expand(json::parse(read_file(options.config)), json::parse(read_file(options.deployment)));
        const std::vector<Asset> assets = read_dist(options);
        const PerfectHash table = build_perfect_hash(assets);
        // The files are joined in the order of assets, the same order in which generate_source
        // adds up the offsets. Changing one without the other would make records point at the
        // wrong bytes.
        std::string blob;
        for (const Asset& asset : assets) {
            blob += asset.compressed;
        }
        write_if_changed(options.out_blob, blob);
        // The path is made absolute so that .incbin finds the blob whatever directory the compiler
        // runs in.
        write_if_changed(options.out_cpp,
                         generate_source(assets, table, config.dump(), fs::absolute(options.out_blob)));
        std::cout << "gen_context: " << assets.size() << " files, " << blob.size()
                  << " compressed bytes\n";
        return 0;
    } catch (const std::exception& e) {
        // Errors from the steps above end here as one message, and the exit code 1 tells the build
        // that the step failed.
        std::cerr << "gen_context: " << e.what() << '\n';
        return 1;
    }
}
