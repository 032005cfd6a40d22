// The application exactly as `tarvo` runs it, with the driver script added to its pages and
// their console sent to standard output.
//
// `--release <deployment.json>` makes it a packaged release for the update tests: its updater
// settings come from that deployment file, and its version from the VERSION file beside its
// own executable, so that one build plays every release the test packages.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app.h"
#include "context/embedded.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

tarvo::host::Result<tarvo::host::Context> release_context(const std::filesystem::path& deployment_file) {
    nlohmann::json config = nlohmann::json::parse(tarvo::context::embedded_config());
    const nlohmann::json deployment = nlohmann::json::parse(read_text(deployment_file));
    config["updater"]["endpoints"] = nlohmann::json::array({deployment.at("updater_endpoint")});
    config["updater"]["pubkey"] = deployment.at("updater_pubkey");
    // /proc/self/exe: the image this process runs, which is what the version must tell apart.
    const std::string version = read_text(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VERSION");
    if (!version.empty()) config["identity"]["version"] = version;
    return tarvo::host::Context::from_config(config.dump(), tarvo::context::embedded_assets());
}

}  // namespace

int main(int argc, char** argv) {
    const bool release = argc == 4 && std::string(argv[2]) == "--release";
    if (argc != 2 && !release) return 2;
    const std::string driver = read_text(argv[1]);
    if (driver.empty()) return 2;
    const tarvo::host::RunOptions options{.extra_document_start_scripts = {driver}, .console_to_stdout = true};
    if (release) {
        const std::filesystem::path deployment = argv[3];
        tarvo::run(options, [deployment] { return release_context(deployment); });
    } else {
        tarvo::run(options);
    }
    return 0;
}
