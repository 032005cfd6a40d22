// The application exactly as `tarvo` runs it, with the driver script added to its pages and
// their console sent to standard output. Usage: e2e_app <driver.js> [--service <origin>]
// [--frame <origin>] [--release <deployment.json>] [--files <origin>].
//
// `--service <origin>`: the pages reach the service there instead of the development address
// the interface is built with, so a test's stand-in runs on a free port beside a till of the
// developer's own.
// `--frame <origin>`: an origin of the test's own that the pages may frame.
// `--release <deployment.json>` makes it a packaged release for the update tests: its updater
// settings come from that deployment file, and its version from the VERSION file beside its
// own executable, so that one build plays every release the test packages.
// `--files <origin>`: the native HTTP client may fetch there too, as it does the development
// document store, so a test's stand-in serves its files from a free port.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "context/embedded.h"

namespace {

constexpr const char* kBuiltServiceOrigin = "http://localhost:3333";

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// The embedded configuration with the test's changes: a packaged release's updater and version,
// more origins for the HTTP client.
tarvo::host::Result<tarvo::host::Context> test_context(const std::optional<std::filesystem::path>& deployment_file,
                                                       const std::vector<std::string>& http_origins) {
    nlohmann::json config = nlohmann::json::parse(tarvo::context::embedded_config());
    if (deployment_file) {
        const nlohmann::json deployment = nlohmann::json::parse(read_text(*deployment_file));
        config["updater"]["endpoints"] = nlohmann::json::array({deployment.at("updater_endpoint")});
        config["updater"]["pubkey"] = deployment.at("updater_pubkey");
        // /proc/self/exe: the image this process runs, which is what the version must tell apart.
        const std::string version = read_text(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VERSION");
        if (!version.empty()) config["identity"]["version"] = version;
    }
    for (const std::string& origin : http_origins) config["scopes"]["http"].push_back(origin);
    return tarvo::host::Context::from_config(config.dump(), tarvo::context::embedded_assets());
}

// Rewrites the built service address in every request and event stream of the page, before
// any script of the page runs.
std::string service_redirect_script(const std::string& origin) {
    return std::string(R"JS((() => {
  const from = ")JS") + kBuiltServiceOrigin + R"JS(", to = ")JS" + origin + R"JS(";
  const moved = (url) => (typeof url === 'string' && url.startsWith(from) ? to + url.slice(from.length) : url);
  const fetchBuilt = window.fetch.bind(window);
  window.fetch = (input, init) => fetchBuilt(input instanceof Request ? new Request(moved(input.url), input) : moved(String(input)), init);
  const EventSourceBuilt = window.EventSource;
  window.EventSource = class extends EventSourceBuilt {
    constructor(url, options) { super(moved(String(url)), options); }
  };
})();)JS";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) return 2;
    const std::string driver = read_text(argv[1]);
    if (driver.empty()) return 2;
    tarvo::host::RunOptions options{.extra_document_start_scripts = {driver}, .extra_connect_sources = {}, .console_to_stdout = true, .extra_frame_sources = {}};
    std::optional<std::filesystem::path> deployment;
    std::vector<std::string> http_origins;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--service") {
            options.extra_document_start_scripts.insert(options.extra_document_start_scripts.begin(), service_redirect_script(value));
            options.extra_connect_sources.push_back(value);
        } else if (flag == "--frame") {
            options.extra_frame_sources.push_back(value);
        } else if (flag == "--release") {
            deployment = value;
        } else if (flag == "--files") {
            http_origins.push_back(value);
        } else {
            return 2;
        }
    }
    if (deployment || !http_origins.empty()) {
        tarvo::run(options, [deployment, http_origins] { return test_context(deployment, http_origins); });
    } else {
        tarvo::run(options);
    }
    return 0;
}
