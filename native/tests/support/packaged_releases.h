#pragma once

// Releases of the whole application packaged by the release script, as the updater suites install
// and offer them: a key of the test's own, a deployment that asks the test's server for updates,
// and the archives of each version. For suites that define TARVO_PACKAGE_SCRIPT, TARVO_E2E_APP
// and TARVO_DEPLOYMENT.

#if !defined(TARVO_PACKAGE_SCRIPT) || !defined(TARVO_E2E_APP) || !defined(TARVO_DEPLOYMENT)
#error "packaged_releases.h needs TARVO_PACKAGE_SCRIPT, TARVO_E2E_APP and TARVO_DEPLOYMENT"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/updater/updater.h"
#include "support/release_fixture.h"

namespace tarvo::test {

class PackagedReleases {
  public:
    explicit PackagedReleases(std::filesystem::path root) : root_(std::move(root)) {}

    /// Makes the release key and the deployment: the development one, asking `endpoint` for updates
    /// signed by that key.
    void prepare(const std::string& endpoint) const {
        sh("minisign -G -W -p " + (root_ / "release.pub").string() + " -s " + key().string());
        std::ifstream development(TARVO_DEPLOYMENT);
        nlohmann::json deployment = nlohmann::json::parse(development);
        deployment["updater_endpoint"] = endpoint;
        deployment["updater_pubkey"] = base64(read_file(root_ / "release.pub"));
        std::ofstream(deployment_file()) << deployment.dump(2);
    }

    /// The packaging of `version` with `signing_key`; answers the script's exit status.
    /// One build plays every version: the e2e application takes its version from VERSION.
    int package(const std::string& version, const std::filesystem::path& signing_key) const {
        const std::string command =
            std::string(TARVO_PACKAGE_SCRIPT) + " --executable " TARVO_E2E_APP " --version " +
            version + " --deployment " + deployment_file().string() + " --key " +
            signing_key.string() + " --out " + folder(version).string() + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    /// Unpacks `version`'s archive into a folder of its own, as the README tells a shop; answers
    /// that folder.
    std::filesystem::path install(const std::string& version) const {
        const std::filesystem::path installed = root_ / "opt" / "tarvo";
        std::filesystem::create_directories(installed);
        sh("tar -xzf " + archive(version).string() + " -C " + installed.string());
        return installed;
    }

    std::filesystem::path key() const { return root_ / "release.key"; }
    std::filesystem::path deployment_file() const { return root_ / "deployment.json"; }
    std::filesystem::path folder(const std::string& version) const {
        return root_ / ("release-" + version);
    }
    std::filesystem::path archive(const std::string& version) const {
        return folder(version) / ("tarvo-" + version + "-" +
                                  tarvo::host::updater::this_platform_target() + ".tar.gz");
    }

  private:
    std::filesystem::path root_;
};

}  // namespace tarvo::test
