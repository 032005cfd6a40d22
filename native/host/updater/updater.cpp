/*
 * Finds an offered version in a release manifest, then downloads, verifies and installs its
 * archive. Creation validates the settings and parses the public key, so the later steps can rely
 * on both. A check turns the first usable manifest into an UpdateInfo, which the caller hands back
 * for the download. The archive stays in memory until its signature has been verified; only then
 * is it written to disk and passed to install_archive. The Updater keeps no state between calls
 * beyond what it was created with.
 */
#include "host/updater/updater.h"

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/executable.h"
#include "host/updater/http_get.h"

namespace tarvo::host::updater {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bounds how much of a server's answer check_endpoint holds in memory.
constexpr std::size_t kManifestLimit = 1024 * 1024;

Error check_failed(std::string detail) {
    return Error{"UPDATE_CHECK_FAILED", std::move(detail)};
}

std::string optional_text(const json& manifest, const char* key) {
    const auto it = manifest.find(key);
    return it != manifest.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A negative, fractional or quoted size counts as absent, and the download then falls back to
// kArchiveSizeLimit.
std::optional<std::uint64_t> optional_size(const json& entry) {
    const auto it = entry.find("size");
    return it != entry.end() && it->is_number_unsigned() ? std::optional(it->get<std::uint64_t>()) : std::nullopt;
}

}  // namespace

// The result must equal a key under "platforms" in the manifest. A manifest without that key makes
// the check fail with an error; it does not count as having no update.
std::string this_platform_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

// The time limit and `stopping` keep their defaults here, so a caller that wants transfers to end
// at shutdown has to set `stopping` on the result.
UpdaterConfig config_from(const Context& context) {
    const fs::path& executable = installed_executable();
    return UpdaterConfig{
        .endpoints = context.updater.endpoints,
        .pubkey = context.updater.pubkey,
        .current_version = context.identity.version,
        .target = this_platform_target(),
        .install_dir = executable.parent_path(),
        .executable_name = executable.filename().string(),
    };
}

Result<Updater> Updater::create(UpdaterConfig config, VersionComparator comparator) {
    if (config.endpoints.empty()) {
        return check_failed("no release manifest address is configured");
    }
    // check_endpoint parses this text again and dereferences the result without a test, so an
    // unparsable version has to be stopped here.
    if (!SemVer::parse(config.current_version)) {
        return check_failed("the running version " + config.current_version + " is not a semantic version");
    }
    // The key is wrapped twice: this decoding yields the text of a key file, whose second line is
    // itself Base64 and is decoded by from_file_text.
    const Result<std::string> key_file = decode_base64(config.pubkey);
    if (!key_file) {
        return Error{"UPDATE_PUBKEY_INVALID", "the updater's public key is not Base64"};
    }
    Result<MinisignPublicKey> key = MinisignPublicKey::from_file_text(*key_file);
    if (!key) {
        return key.error();
    }
    return Updater(std::move(config), std::move(comparator), *key);
}

// Only an error moves on to the next endpoint. A valid manifest without a wanted version is a
// successful answer and ends the search. When all endpoints fail, the caller sees the error of the
// last one.
Result<std::optional<UpdateInfo>> Updater::check() const {
    Error last = check_failed("no release manifest answered");
    for (const std::string& endpoint : config_.endpoints) {
        Result<std::optional<UpdateInfo>> found = check_endpoint(endpoint);
        if (found) {
            return found;
        }
        last = found.error();
    }
    return last;
}

Result<std::optional<UpdateInfo>> Updater::check_endpoint(const std::string& endpoint) const {
    std::string body;
    bool too_large = false;
    const Result<long> status = http_get(
        endpoint,
        HttpGetLimits{.connect_timeout_seconds = 15, .total_timeout_seconds = 30, .stall_seconds = 30,
                      .stop = config_.stopping.get()},
        [](long, std::optional<std::uint64_t>) { return true; },
        [&](std::string_view chunk) {
            // Tested before appending, so `body` never grows past the limit; the chunk that would
            // cross it is dropped whole.
            too_large = body.size() + chunk.size() > kManifestLimit;
            if (!too_large) {
                body.append(chunk);
            }
            return !too_large;
        });
    if (!status) {
        return check_failed("the release server could not be reached: " + status.error().detail);
    }
    if (*status < 200 || *status > 299) {
        return check_failed("the release server answered status " + std::to_string(*status));
    }
    if (too_large) {
        return check_failed("the release manifest is too large");
    }
    // The `false` argument turns off parse exceptions, so malformed text gives a discarded value
    // and becomes an ordinary error below.
    const json manifest = json::parse(body, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return check_failed("the release manifest is not valid JSON");
    }
    const std::string version_text = optional_text(manifest, "version");
    const std::optional<SemVer> offered = SemVer::parse(version_text);
    if (!offered) {
        return check_failed("the release manifest offers no valid version");
    }
    // These tests must come before `at`, which throws when the key is missing.
    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(config_.target)) {
        return check_failed("the release manifest has no entry for " + config_.target);
    }
    const json& entry = platforms->at(config_.target);
    // An entry that is not an object yields empty strings, so it ends in the same error as one
    // lacking its fields.
    const std::string url = entry.is_object() ? optional_text(entry, "url") : std::string();
    const std::string signature = entry.is_object() ? optional_text(entry, "signature") : std::string();
    if (url.empty() || signature.empty()) {
        return check_failed("the release manifest's entry for " + config_.target + " lacks its url or signature");
    }
    // The comparator runs after the entry has been checked, so an incomplete manifest is an error
    // even if its version would not be wanted. The empty optional is a success that means there is
    // nothing to install.
    if (!comparator_(*SemVer::parse(config_.current_version), *offered)) {
        return std::optional<UpdateInfo>();
    }
    const std::string date = optional_text(manifest, "pub_date");
    return std::optional<UpdateInfo>(UpdateInfo{
        .version = version_text,
        .current_version = config_.current_version,
        .date = date.empty() ? std::nullopt : std::optional(date),
        .body = optional_text(manifest, "notes"),
        .url = url,
        .signature = signature,
        .size = optional_size(entry),
    });
}

// Each stage returns on failure, so a later one can assume the earlier ones held: transfer,
// status, size, signature, write, install.
Result<Done> Updater::download_and_install(const UpdateInfo& update,
                                           const std::function<void(const DownloadEvent&)>& on_event,
                                           InstallSteps& steps) const {
    // Held whole in memory because verify_minisign needs all the signed bytes in one view.
    std::string archive;
    long failed_status = 0;
    // This is a ceiling, not an exact match: with a size of 1000, the 1001st byte fails the
    // download, while a shorter archive is left to the signature check.
    const std::uint64_t size_limit = update.size.value_or(kArchiveSizeLimit);
    bool too_large = false;
    const Result<long> status = http_get(
        update.url,
        HttpGetLimits{.connect_timeout_seconds = 15, .total_timeout_seconds = config_.download_time_limit.count(),
                      .stall_seconds = 60, .stop = config_.stopping.get()},
        [&](long code, std::optional<std::uint64_t> content_length) {
            if (code < 200 || code > 299) {
                failed_status = code;
                return false;
            }
            // An announced length over the limit is refused before any data is taken. A missing
            // length passes here and is left to the count of received bytes. Started is sent only
            // after both tests.
            too_large = content_length && *content_length > size_limit;
            if (too_large) {
                return false;
            }
            on_event(DownloadEvent{.kind = DownloadEvent::Kind::Started, .content_length = content_length,
                                   .chunk_length = 0});
            return true;
        },
        [&](std::string_view chunk) {
            // Counts what really arrives, whatever length was announced: with a limit of 1000 and
            // 900 bytes in, a 200-byte chunk is refused and not appended.
            too_large = archive.size() + chunk.size() > size_limit;
            if (too_large) {
                return false;
            }
            archive.append(chunk);
            on_event(DownloadEvent{.kind = DownloadEvent::Kind::Progress, .content_length = std::nullopt,
                                   .chunk_length = chunk.size()});
            return true;
        });
    if (!status) {
        return Error{"UPDATE_DOWNLOAD_FAILED", status.error().detail};
    }
    if (failed_status != 0 || *status < 200 || *status > 299) {
        return Error{"", "Download request failed with status: " + std::to_string(failed_status != 0 ? failed_status : *status)};
    }
    if (too_large) {
        return Error{"UPDATE_DOWNLOAD_FAILED", "the update archive is larger than " + std::to_string(size_limit) +
                                                   (update.size ? " bytes, the size the release manifest gives" : " bytes")};
    }
    // Finished says only that the bytes are in. Verification and installation follow, so the call
    // can still fail after this event.
    on_event(DownloadEvent{.kind = DownloadEvent::Kind::Finished, .content_length = std::nullopt, .chunk_length = 0});

    const Result<std::string> signature = decode_base64(update.signature);
    if (!signature) {
        return Error{"UPDATE_SIGNATURE_INVALID", "the signature in the release manifest is not Base64"};
    }
    // Checks the same in-memory bytes that are written out below, so this must stay ahead of the
    // write.
    if (const Result<std::string> verified = verify_minisign(archive, *signature, key_); !verified) {
        return verified.error();
    }

    // The verified archive goes to a private file beside the install so tar can read it.
    const fs::path archive_path =
        hidden_sibling(config_.install_dir, ".update-" + std::to_string(getpid()) + ".tar.gz");
    {
        std::ofstream out(archive_path, std::ios::binary | std::ios::trunc);
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        if (!out) {
            std::error_code ignored;
            fs::remove(archive_path, ignored);
            return Error{"UPDATE_INSTALL_FAILED", "cannot write " + archive_path.string()};
        }
    }
    Result<Done> installed = install_archive(archive_path, config_.install_dir, config_.executable_name, steps);
    // The temporary archive is removed whether or not the install succeeded. The error_code
    // overload keeps a failed removal from throwing and hiding the install's result.
    std::error_code ignored;
    fs::remove(archive_path, ignored);
    return installed;
}

}  // namespace tarvo::host::updater
