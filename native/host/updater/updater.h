#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/context.h"
#include "host/result.h"
#include "host/updater/install.h"
#include "host/updater/minisign.h"
#include "host/updater/semver.h"

namespace tarvo::host::updater {

/// Decides whether an offered version is to be installed over the running one.
using VersionComparator = std::function<bool(const SemVer& running, const SemVer& offered)>;

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // release manifests, tried in order
    std::string pubkey;                  // Base64 of a minisign public-key file
    std::string current_version;
    std::string target;                  // the manifest's platform key, e.g. "linux-x86_64"
    std::filesystem::path install_dir;   // the installed application folder
    std::string executable_name;         // what the new version must hold to be installed
    /// The whole download of an archive, however fast its data comes.
    std::chrono::seconds download_time_limit{30 * 60};
    /// Set once the application is closing: a transfer under way ends within a second and
    /// nothing is installed. Null when nothing stops this updater.
    std::shared_ptr<const std::atomic<bool>> stopping = nullptr;
};

/// The largest archive downloaded when the manifest does not give its size.
inline constexpr std::uint64_t kArchiveSizeLimit = 512ULL * 1024 * 1024;

/// An offered version, as the release manifest describes it.
struct UpdateInfo {
    std::string version;
    std::string current_version;
    std::optional<std::string> date;
    std::string body;
    std::string url;
    std::string signature;  // Base64 of the archive's .minisig file
    std::optional<std::uint64_t> size = std::nullopt;  // the archive's size in bytes, when the manifest gives it
};

/// Progress of a download: Started (with the expected size when known), Progress per chunk,
/// Finished once the whole archive is in.
struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<std::uint64_t> content_length;
    std::size_t chunk_length = 0;
};

/// The platform key of this build's release archives.
[[nodiscard]] std::string this_platform_target();

/// The updater's settings of the application context, for the copy that is running: the
/// installed folder is the one its executable was started from.
[[nodiscard]] UpdaterConfig config_from(const Context& context);

/// Checks the release server and installs signed update archives.
///
/// Manifest: {"version", "notes", "pub_date", "platforms": {"<target>": {"url", "signature",
/// "size"}}}; "size" may be left out.
class Updater {
public:
    [[nodiscard]] static Result<Updater> create(UpdaterConfig config, VersionComparator comparator);

    /// The offered version when the comparator wants it installed; nothing otherwise.
    [[nodiscard]] Result<std::optional<UpdateInfo>> check() const;

    /// Downloads, verifies and installs. A download that fails, takes longer than its time
    /// limit, grows past the announced size (or `kArchiveSizeLimit`) or does not verify changes
    /// nothing on disk; the archive is unpacked only once its signature is verified.
    [[nodiscard]] Result<Done> download_and_install(const UpdateInfo& update,
                                                    const std::function<void(const DownloadEvent&)>& on_event,
                                                    InstallSteps& steps) const;

private:
    Updater(UpdaterConfig config, VersionComparator comparator, MinisignPublicKey key)
        : config_(std::move(config)), comparator_(std::move(comparator)), key_(key) {}

    [[nodiscard]] Result<std::optional<UpdateInfo>> check_endpoint(const std::string& endpoint) const;

    UpdaterConfig config_;
    VersionComparator comparator_;
    MinisignPublicKey key_;
};

}  // namespace tarvo::host::updater
