/*
 * Tests the updater from version comparison up to the commands the interface calls. UpdaterTest
 * gives each test a temporary folder with an installed 1.114.0, a fresh minisign key and a local
 * HTTP server; publish() puts an archive and a manifest on that server, updater() builds an
 * Updater against it, and installed_version() and leftovers() read the outcome from disk. A check
 * yields the UpdateInfo that download_and_install() needs. The install steps can be replaced,
 * which lets two subclasses of InstallSteps fail at a chosen point. UpdaterServiceTest adds a
 * command router, whose answers come from another thread.
 */
#include "host/updater/updater.h"
#include "host/updater/updater_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/release_fixture.h"
#include "support/static_http_server.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvo::host::updater;
using tarvo::host::Result;
using ::testing::HasSubstr;
using tarvo::test::base64;
using tarvo::test::read_file;
using tarvo::test::write_application;

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

void run(const std::string& command) {
    tarvo::test::sh(command);
}


// SemVer --------------------------------------------------------------------------------------

TEST(SemVer, Parsing) {
    for (const char* valid : {"1.114.0", "v1.2.3", "0.0.0", "1.2.3-rc.1", "1.2.3+build.5", "1.2.3-alpha-1+x"}) {
        EXPECT_TRUE(SemVer::parse(valid).has_value()) << valid;
    }
    // Refused are missing or extra parts, leading zeros (also in a numeric pre-release part such
    // as 01) and an empty suffix after - or +.
    for (const char* invalid : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-01", "1..3"}) {
        EXPECT_FALSE(SemVer::parse(invalid).has_value()) << invalid;
    }
}

// The two comparators answer different questions: versions_differ also sees an older version or
// other build metadata, while is_newer follows SemVer precedence, which ignores build metadata. So
// 1.114.0+other differs from 1.114.0 without being newer.
TEST(SemVer, Comparators) {
    struct Case {
        const char* running;
        const char* offered;
        bool differ;
        bool newer;
    };
    // Numeric pre-release parts compare as numbers, so rc.10 follows rc.2 although its text sorts
    // first. A pre-release comes before its release, and alpha before the longer alpha.1.
    for (const Case& c : {
             Case{"1.114.0", "1.114.0", false, false},
             Case{"1.114.0", "1.113.0", true, false},
             Case{"1.114.0", "1.115.0", true, true},
             Case{"1.114.0", "1.114.0+other", true, false},
             Case{"1.114.0", "2.0.0", true, true},
             Case{"1.114.0", "1.114.0-rc.1", true, false},
             Case{"1.114.0-rc.1", "1.114.0", true, true},
             Case{"1.114.0-rc.2", "1.114.0-rc.10", true, true},
             Case{"1.114.0-beta", "1.114.0-rc.1", true, true},
             Case{"1.114.0-rc.1", "1.114.0-beta", true, false},
             Case{"1.114.0-alpha", "1.114.0-alpha.1", true, true},
         }) {
        const SemVer running = *SemVer::parse(c.running);
        const SemVer offered = *SemVer::parse(c.offered);
        EXPECT_EQ(versions_differ(running, offered), c.differ) << c.running << " vs " << c.offered;
        EXPECT_EQ(is_newer(running, offered), c.newer) << c.running << " vs " << c.offered;
    }
}

// Release server fixture ------------------------------------------------------------------------

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/tarvo-updater-XXXXXX";
        root_ = mkdtemp(pattern);
        // -W makes a key without a password, so that signing in publish() does not stop to ask for
        // one.
        run("minisign -G -W -p " + (root_ / "key.pub").string() + " -s " + (root_ / "key.sec").string());
        // The install folder gets a parent of its own, so whatever else appears in there was left
        // by an install.
        install_dir_ = root_ / "opt" / "tarvo";
        fs::create_directories(install_dir_);
        write_application(install_dir_, "1.114.0");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Publishes an archive of `version` and a manifest offering it; answers the archive's path.
    fs::path publish(const std::string& version, bool legacy_signature = false) {
        const fs::path folder = root_ / ("build-" + version);
        fs::create_directories(folder);
        write_application(folder, version);
        const fs::path archive = root_ / ("tarvo-" + version + ".tar.gz");
        // -C and the dot put the files at the root of the archive, with no version folder around
        // them.
        run("tar -czf " + archive.string() + " -C " + folder.string() + " .");
        // -l asks for minisign's legacy format, which signs the file itself and not a hash of it.
        run("minisign -S " + std::string(legacy_signature ? "-l " : "") + "-s " + (root_ / "key.sec").string() +
            " -m " + archive.string() + " -t 'tarvo " + version + "'");
        server_.route("/files/" + archive.filename().string(), {.status = 200, .body = read_file(archive), .send_length = true, .delay_ms = 0});
        // The manifest carries the whole .minisig file in base64, comment lines included.
        offer(version, server_.url("/files/" + archive.filename().string()),
              base64(read_file(archive.string() + ".minisig")));
        return archive;
    }

    // Replaces the manifest alone, so a test can pair a published archive with another URL,
    // signature or size. Without a size the entry has no such field, and the manifest sets no
    // figure to hold the download to.
    void offer(const std::string& version, const std::string& url, const std::string& signature,
               std::optional<std::uint64_t> size = std::nullopt) {
        nlohmann::json entry = {{"url", url}, {"signature", signature}};
        if (size) {
            entry["size"] = *size;
        }
        nlohmann::json manifest = {{"version", version},
                                   {"notes", "Corrections"},
                                   {"pub_date", "2026-12-01T10:00:00Z"},
                                   {"platforms", {{this_platform_target(), entry}}}};
        server_.route("/caisse/latest.json", {.status = 200, .body = manifest.dump(), .send_length = true, .delay_ms = 0});
    }

    // Builds a new Updater on every call, so a check and the install after it run on different
    // instances, with the UpdateInfo passed from one to the other. The public key is read from
    // disk each time, which lets a test swap it in between. The default comparator accepts an
    // older version too, as the repair path needs.
    Updater updater(VersionComparator comparator = versions_differ,
                    std::chrono::seconds download_time_limit = UpdaterConfig{}.download_time_limit) {
        auto created = Updater::create(
            UpdaterConfig{.endpoints = {server_.url("/caisse/latest.json")},
                          .pubkey = base64(read_file(root_ / "key.pub")),
                          .current_version = "1.114.0",
                          .target = this_platform_target(),
                          .install_dir = install_dir_,
                          .executable_name = "tarvo",
                          .download_time_limit = download_time_limit},
            std::move(comparator));
        if (!created) {
            throw std::runtime_error(created.error().message());
        }
        return std::move(created).value();
    }

    [[nodiscard]] std::string installed_version() const { return read_file(install_dir_ / "VERSION"); }

    // Lists what lies beside the install folder. An empty list means that no staging folder or old
    // copy stayed behind.
    [[nodiscard]] std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(install_dir_.parent_path())) {
            if (entry.path() != install_dir_) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    fs::path root_;
    fs::path install_dir_;
    tarvo::test::StaticHttpServer server_;
    InstallSteps real_steps_;
};

TEST_F(UpdaterTest, SameVersionIsNoUpdate) {
    publish("1.114.0");
    // Two layers: the result says whether the check worked, the optional inside it whether there
    // is an offer.
    const auto found = updater().check();
    ASSERT_TRUE(found.ok()) << found.error().message();
    EXPECT_FALSE(found->has_value());
}

TEST_F(UpdaterTest, OlderVersionIsOfferedOnlyToTheRepairPath) {
    publish("1.113.0");
    // 1.113.0 is older than the running 1.114.0, so is_newer turns it down while versions_differ
    // below offers it.
    const auto ordinary = updater(is_newer).check();
    ASSERT_TRUE(ordinary.ok());
    EXPECT_FALSE(ordinary->has_value());

    const auto repair = updater().check();
    ASSERT_TRUE(repair.ok());
    ASSERT_TRUE(repair->has_value());
    const UpdateInfo& info = **repair;
    EXPECT_EQ(info.version, "1.113.0");
    EXPECT_EQ(info.current_version, "1.114.0");
    EXPECT_EQ(info.date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(info.body, "Corrections");

    std::vector<DownloadEvent> events;
    const auto installed =
        updater().download_and_install(info, [&](const DownloadEvent& e) { events.push_back(e); }, real_steps_);
    ASSERT_TRUE(installed.ok()) << installed.error().message();
    EXPECT_EQ(installed_version(), "1.113.0");
    EXPECT_TRUE(leftovers().empty());

    ASSERT_GE(events.size(), 3U);
    EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
    EXPECT_EQ(events.front().content_length, fs::file_size(root_ / "tarvo-1.113.0.tar.gz"));
    EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
    // The chunk lengths are increments, not running totals, so their sum must be the archive's
    // size.
    std::size_t received = 0;
    for (const DownloadEvent& e : events) {
        if (e.kind == DownloadEvent::Kind::Progress) {
            received += e.chunk_length;
        }
    }
    EXPECT_EQ(received, fs::file_size(root_ / "tarvo-1.113.0.tar.gz"));
}

TEST_F(UpdaterTest, OtherBuildMetadataIsInstalledAndLegacySignaturesVerify) {
    publish("1.114.0+hotfix", /*legacy_signature=*/true);
    const auto found = updater().check();
    ASSERT_TRUE(found.ok() && found->has_value());
    ASSERT_TRUE(updater().download_and_install(**found, [](const DownloadEvent&) {}, real_steps_).ok());
    EXPECT_EQ(installed_version(), "1.114.0+hotfix");
}

TEST_F(UpdaterTest, SizeUnknownWithoutContentLength) {
    const fs::path archive = publish("1.115.0");
    // Serves the same path again, now without a length header; the later route takes the place of
    // the first.
    server_.route("/files/" + archive.filename().string(), {.status = 200, .body = read_file(archive), .send_length = false, .delay_ms = 0});
    const auto found = updater().check();
    std::optional<DownloadEvent> started;
    ASSERT_TRUE(updater()
                    .download_and_install(
                        **found, [&](const DownloadEvent& e) { if (!started) started = e; }, real_steps_)
                    .ok());
    ASSERT_TRUE(started.has_value());
    EXPECT_FALSE(started->content_length.has_value());
    EXPECT_EQ(installed_version(), "1.115.0");
}

TEST_F(UpdaterTest, TheArchiveIsCappedAtTheManifestsSize) {
    struct Case {
        const char* name;
        // With -1, an archive of 5000 bytes is announced as 4999, one byte less than the server
        // holds.
        std::int64_t size_minus_actual;  // the manifest's size against the archive's
        bool send_length;
        bool installs;
    };
    // The first case can be refused from the header, the second only by counting bytes as they
    // come in. The third shows that an archive of exactly the announced size is still allowed.
    for (const Case& c : {
             Case{"announced size, too long by its length header", -1, true, false},
             Case{"announced size, too long while it arrives", -1, false, false},
             Case{"exactly the announced size", 0, true, true},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install_dir_);
        write_application(install_dir_, "1.114.0");
        const fs::path archive = publish("1.115.0");
        const std::string bytes = read_file(archive);
        server_.route("/files/" + archive.filename().string(),
                      {.status = 200, .body = bytes, .send_length = c.send_length, .delay_ms = 0});
        // The signed -1 is converted to unsigned and the sum wraps round to one less than the
        // size, which is the value wanted.
        const std::uint64_t announced = bytes.size() + c.size_minus_actual;
        offer("1.115.0", server_.url("/files/" + archive.filename().string()),
              base64(read_file(archive.string() + ".minisig")), announced);
        const auto found = updater().check();
        ASSERT_TRUE(found.ok() && found->has_value());
        EXPECT_EQ((*found)->size, announced);
        const auto installed = updater().download_and_install(**found, [](const DownloadEvent&) {}, real_steps_);
        EXPECT_EQ(installed.ok(), c.installs) << (installed.ok() ? "" : installed.error().message());
        if (!c.installs) {
            EXPECT_THAT(installed.error().message(),
                        HasSubstr("larger than " + std::to_string(announced) + " bytes, the size the release manifest gives"));
        }
        EXPECT_EQ(installed_version(), c.installs ? "1.115.0" : "1.114.0");
    }
}

TEST_F(UpdaterTest, ADownloadPastItsTimeLimitFailsAndNothingChanges) {
    const fs::path archive = publish("1.115.0");
    // The server holds its answer past the limit; its end cuts the wait short.
    server_.route("/files/" + archive.filename().string(),
                  {.status = 200, .body = read_file(archive), .send_length = true, .delay_ms = 30'000});
    const auto found = updater().check();
    ASSERT_TRUE(found.ok() && found->has_value());
    // Only the installing Updater gets the limit of one second, against an answer held for thirty;
    // the check before it ran with the default.
    const auto installed =
        updater(versions_differ, std::chrono::seconds(1)).download_and_install(**found, [](const DownloadEvent&) {}, real_steps_);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().code, "UPDATE_DOWNLOAD_FAILED");
    EXPECT_THAT(installed.error().detail, HasSubstr("timed out"));
    EXPECT_EQ(installed_version(), "1.114.0");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(UpdaterTest, TamperedArchiveIsRefusedAndNothingChanges) {
    const fs::path archive = publish("1.115.0");
    std::string bytes = read_file(archive);
    // Flips one bit in the middle. The length stays the same and the signature is still that of
    // the original bytes, so the signature check is what has to catch it.
    bytes[bytes.size() / 2] ^= 0x20;
    server_.route("/files/" + archive.filename().string(), {.status = 200, .body = bytes, .send_length = true, .delay_ms = 0});
    const auto found = updater().check();
    const auto installed = updater().download_and_install(**found, [](const DownloadEvent&) {}, real_steps_);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().code, "UPDATE_SIGNATURE_INVALID");
    EXPECT_EQ(installed_version(), "1.114.0");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(UpdaterTest, SignatureByAnotherKeyIsRefused) {
    publish("1.115.0");
    const auto found = updater().check();
    // The new pair overwrites the old after the archive was signed, and the updater() call below
    // reads the new key.pub. Generated before publish(), the key would match the signature and the
    // test would show nothing.
    run("minisign -G -f -W -p " + (root_ / "key.pub").string() + " -s " + (root_ / "key.sec").string());
    const auto installed = updater().download_and_install(**found, [](const DownloadEvent&) {}, real_steps_);
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(installed.error().detail, HasSubstr("another key"));
    EXPECT_EQ(installed_version(), "1.114.0");
}

TEST_F(UpdaterTest, FailedDownloadAnswersItsStatus) {
    publish("1.115.0");
    const auto found = updater().check();
    // A copy of the real offer with only the URL changed, so the missing file is what causes the
    // failure.
    UpdateInfo missing = **found;
    missing.url = server_.url("/files/nothing.tar.gz");
    bool any_event = false;
    const auto installed =
        updater().download_and_install(missing, [&](const DownloadEvent&) { any_event = true; }, real_steps_);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().message(), "Download request failed with status: 404");
    // Started must wait for a good status, or a listener would be told of a download that never
    // began.
    EXPECT_FALSE(any_event);
    EXPECT_EQ(installed_version(), "1.114.0");
}

TEST_F(UpdaterTest, CheckFailures) {
    struct Case {
        tarvo::test::StaticRoute manifest;
        const char* message;
    };
    // The third manifest has a valid version and lacks only this platform's entry. The last lacks
    // both, and the message wanted is the one about the version.
    for (const Case& c : {
             Case{{.status = 404, .body = "", .send_length = true, .delay_ms = 0}, "answered status 404"},
             Case{{.status = 200, .body = "{not json", .send_length = true, .delay_ms = 0}, "not valid JSON"},
             Case{{.status = 200, .body = R"({"version":"1.115.0","platforms":{"other-os":{"url":"u","signature":"s"}}})", .send_length = true, .delay_ms = 0},
                  "has no entry for"},
             Case{{.status = 200, .body = R"({"version":"soon","platforms":{}})", .send_length = true, .delay_ms = 0}, "no valid version"},
         }) {
        server_.route("/caisse/latest.json", c.manifest);
        const auto found = updater().check();
        ASSERT_FALSE(found.ok()) << c.message;
        EXPECT_THAT(found.error().message(), HasSubstr(c.message));
    }
}

TEST_F(UpdaterTest, UnreachableServerIsACheckFailure) {
    // Built by hand because updater() points at the running server. Creation succeeds although
    // nothing is expected to listen on port 1; the failure belongs to check().
    auto created = Updater::create(UpdaterConfig{.endpoints = {"http://127.0.0.1:1/caisse/latest.json"},
                                                 .pubkey = base64(read_file(root_ / "key.pub")),
                                                 .current_version = "1.114.0",
                                                 .target = this_platform_target(),
                                                 .install_dir = install_dir_,
                                                 .executable_name = "tarvo"},
                                   versions_differ);
    ASSERT_TRUE(created.ok());
    const auto found = created->check();
    ASSERT_FALSE(found.ok());
    EXPECT_THAT(found.error().message(), HasSubstr("could not be reached"));
}

TEST_F(UpdaterTest, BadPublicKeyIsRefusedAtCreation) {
    // The base64 wrapping and the comment line are in order, so it is the key line that must be
    // refused, and no Updater comes into being.
    auto created = Updater::create(UpdaterConfig{.endpoints = {server_.url("/caisse/latest.json")},
                                                 .pubkey = base64("untrusted comment: x\nAAAA\n"),
                                                 .current_version = "1.114.0",
                                                 .target = this_platform_target(),
                                                 .install_dir = install_dir_,
                                                 .executable_name = "tarvo"},
                                   versions_differ);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().code, "UPDATE_PUBKEY_INVALID");
}

// Install steps failing one at a time -----------------------------------------------------------

class FailingSteps : public InstallSteps {
public:
    // The step that fails; it reports its error without touching the disk, while the others do
    // their real work through the base class.
    enum class Step { Unpack, Exchange, Remove };
    explicit FailingSteps(Step step) : step_(step) {}

    Result<Done> unpack(const fs::path& archive, const fs::path& into) override {
        return step_ == Step::Unpack ? fail() : InstallSteps::unpack(archive, into);
    }
    Result<Done> exchange(const fs::path& a, const fs::path& b) override {
        return step_ == Step::Exchange ? fail() : InstallSteps::exchange(a, b);
    }
    Result<Done> remove_tree(const fs::path& folder) override {
        return step_ == Step::Remove ? fail() : InstallSteps::remove_tree(folder);
    }

private:
    static Result<Done> fail() { return tarvo::host::Error{"UPDATE_INSTALL_FAILED", "injected"}; }
    Step step_;
};

TEST_F(UpdaterTest, AnInterruptedInstallLeavesOneCompleteVersion) {
    struct Case {
        FailingSteps::Step step;
        bool succeeds;
        const char* version_after;
    };
    // A failure up to and including the exchange leaves 1.114.0 in place. Once the exchange is
    // done the new version is installed, so failing to remove the old copy does not turn the
    // result into an error.
    for (const Case& c : {
             Case{FailingSteps::Step::Unpack, false, "1.114.0"},
             Case{FailingSteps::Step::Exchange, false, "1.114.0"},
             Case{FailingSteps::Step::Remove, true, "1.115.0"},
         }) {
        // The whole parent goes, because a failed removal can leave an old copy beside the install
        // folder.
        fs::remove_all(install_dir_.parent_path());
        fs::create_directories(install_dir_);
        write_application(install_dir_, "1.114.0");
        const fs::path archive = publish("1.115.0");
        FailingSteps steps(c.step);
        const auto installed = install_archive(archive, install_dir_, "tarvo", steps);
        EXPECT_EQ(installed.ok(), c.succeeds);
        EXPECT_EQ(installed_version(), c.version_after);
        // The executable must belong to the same version as the VERSION file; otherwise the folder
        // would hold a mix of the two.
        EXPECT_EQ(read_file(install_dir_ / "tarvo"), std::string("#!/bin/sh\necho ") + c.version_after + "\n");
    }
}

// The swap on a file system without RENAME_EXCHANGE, with the renames of the fallback failing
// one at a time: real renames, except the numbered ones, which fail with EXDEV.
class FallbackSteps : public InstallSteps {
public:
    explicit FallbackSteps(std::vector<int> failing) : failing_(std::move(failing)) {}

    Result<Done> exchange(const fs::path& a, const fs::path& b) override {
        // Counts renames within one exchange, so the numbers start again at 1 for the next.
        int call = 0;
        return exchange_by_renames(a, b, [&](const fs::path& from, const fs::path& to) {
            ++call;
            // A numbered rename fails before it touches the disk. EXDEV is the error rename gives
            // across file systems.
            if (std::find(failing_.begin(), failing_.end(), call) != failing_.end()) {
                return EXDEV;
            }
            return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        });
    }

private:
    std::vector<int> failing_;
};

TEST_F(UpdaterTest, TheFallbackSwapMovesTheInstalledVersionBackOrSaysWhereItIs) {
    struct Case {
        const char* name;
        std::vector<int> failing;  // 1: aside, 2: new version in, 3: back (or old copy out of the way)
        bool succeeds;
        const char* version_after;  // in the install folder; null: the folder is gone
        const char* message;
    };
    // What the third rename does depends on the second. With {2} the old version moves aside, the
    // new one fails to move in and rename 3 brings the old one back. With {2, 3} that fails as
    // well and the install folder is gone. With {3} the new version is already in, so the install
    // counts as done.
    for (const Case& c : {
             Case{"all renames work", {}, true, "1.115.0", ""},
             Case{"the installed version cannot move aside", {1}, false, "1.114.0", "cannot move the installed version aside"},
             Case{"the new version cannot move in", {2}, false, "1.114.0", "cannot move the new version in"},
             Case{"nor can the installed version move back", {2, 3}, false, nullptr,
                  "the installed version could not be moved back from "},
             Case{"the old copy cannot leave the staging name", {3}, true, "1.115.0", ""},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install_dir_.parent_path());
        write_application(install_dir_, "1.114.0");
        const fs::path archive = publish("1.115.0");
        FallbackSteps steps(c.failing);
        const auto installed = install_archive(archive, install_dir_, "tarvo", steps);
        ASSERT_EQ(installed.ok(), c.succeeds) << (installed.ok() ? "" : installed.error().message());
        if (!c.succeeds) {
            EXPECT_THAT(installed.error().message(), HasSubstr(c.message));
        }
        if (c.version_after != nullptr) {
            EXPECT_EQ(installed_version(), c.version_after);
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(leftovers().empty()) << leftovers().front();
            continue;
        }
        // The error names the folder that holds the installed version, complete.
        EXPECT_FALSE(fs::exists(install_dir_));
        // One folder is left, the old version; the unpacked new one must have been cleared away.
        ASSERT_EQ(leftovers().size(), 1U);
        const fs::path kept = install_dir_.parent_path() / leftovers().front();
        EXPECT_THAT(installed.error().message(), HasSubstr(kept.string() + " to " + install_dir_.string()));
        EXPECT_EQ(read_file(kept / "VERSION"), "1.114.0");
    }
}

TEST_F(UpdaterTest, ArchiveWithoutTheExecutableIsNotInstalled) {
    const fs::path folder = root_ / "empty-build";
    fs::create_directories(folder);
    write_file(folder / "README", "nothing to run");
    // A well-formed archive without the executable named in the call below: it can be unpacked,
    // but must not replace the installed version.
    const fs::path archive = root_ / "broken.tar.gz";
    run("tar -czf " + archive.string() + " -C " + folder.string() + " .");
    const auto installed = install_archive(archive, install_dir_, "tarvo", real_steps_);
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(installed.error().detail, HasSubstr("holds no tarvo"));
    EXPECT_EQ(installed_version(), "1.114.0");
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace

// The interface's updater commands ----------------------------------------------------------------

class UpdaterServiceTest : public UpdaterTest {
protected:
    struct Emitted {
        std::string label, event;
        nlohmann::json payload;
    };

    void SetUp() override {
        // The base goes first: the config below reads the key file and the install folder it
        // creates.
        UpdaterTest::SetUp();
        register_updater_service(
            router_,
            UpdaterConfig{.endpoints = {server_.url("/caisse/latest.json")},
                          .pubkey = base64(read_file(root_ / "key.pub")),
                          .current_version = "1.114.0",
                          .target = this_platform_target(),
                          .install_dir = install_dir_,
                          .executable_name = "tarvo"},
            [this](const std::string& label, const std::string& event, nlohmann::json payload) {
                // The emitter can run on the service's thread while the test thread is busy, so
                // both take this lock before touching emitted_.
                std::lock_guard lock(mutex_);
                emitted_.push_back({label, event, std::move(payload)});
            });
    }

    // Routes one call and waits for its answer, which comes from the service's own thread.
    tarvo::host::Answer call(const std::string& command, nlohmann::json args = nlohmann::json::object()) {
        // A promise can only be moved, so the responder captures it through a shared pointer,
        // which also keeps it alive until the answer is set. It takes one value; a second answer
        // would throw.
        auto answer = std::make_shared<std::promise<tarvo::host::Answer>>();
        router_.route({command, std::move(args), "main",
                       tarvo::host::Responder([answer](tarvo::host::Answer a) { answer->set_value(std::move(a)); })});
        return answer->get_future().get();
    }

    tarvo::host::CommandRouter router_{tarvo::host::PermissionTable(
        {{"main", {"plugin:updater|check", "plugin:updater|download_and_install"}}})};
    std::mutex mutex_;
    std::vector<Emitted> emitted_;
};

TEST_F(UpdaterServiceTest, CheckOffersOnlyNewerVersions) {
    publish("1.113.0");
    const auto older = call("plugin:updater|check");
    ASSERT_TRUE(older.ok) << older.error;
    // No offer is a successful answer with a null value, not an error.
    EXPECT_TRUE(older.value.is_null());

    publish("1.115.0");
    const auto newer = call("plugin:updater|check");
    ASSERT_TRUE(newer.ok) << newer.error;
    // The whole object is compared, so a field added to the answer, such as the URL or the
    // signature, would fail here.
    EXPECT_EQ(newer.value, (nlohmann::json{{"version", "1.115.0"}, {"currentVersion", "1.114.0"},
                                           {"date", "2026-12-01T10:00:00Z"}, {"body", "Corrections"}}));
}

TEST_F(UpdaterServiceTest, InstallsTheCheckedVersionWithProgressOnTheChannel) {
    publish("1.115.0");
    // The manifest already offers 1.115.0, but the service refuses to install a version that no
    // check through it has found first.
    const auto refused = call("plugin:updater|download_and_install", {{"version", "1.115.0"}, {"channel", "c1"}});
    ASSERT_FALSE(refused.ok);
    EXPECT_THAT(refused.error, HasSubstr("UPDATE_NOT_CHECKED"));

    ASSERT_TRUE(call("plugin:updater|check").ok);
    const auto installed = call("plugin:updater|download_and_install", {{"version", "1.115.0"}, {"channel", "c1"}});
    ASSERT_TRUE(installed.ok) << installed.error;
    EXPECT_EQ(installed_version(), "1.115.0");

    std::lock_guard lock(mutex_);
    ASSERT_GE(emitted_.size(), 3U);
    const auto size = fs::file_size(root_ / "tarvo-1.115.0.tar.gz");
    // The refused call emitted nothing, or it would stand before this Started event.
    EXPECT_EQ(emitted_.front().payload, (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", size}}}}));
    EXPECT_EQ(emitted_.back().payload, (nlohmann::json{{"event", "Finished"}, {"data", nlohmann::json::object()}}));
    std::uint64_t received = 0;
    for (const Emitted& e : emitted_) {
        // Events go to the label that made the call, with the channel it passed as the event name.
        EXPECT_EQ(e.label, "main");
        EXPECT_EQ(e.event, "c1");
        if (e.payload["event"] == "Progress") {
            received += e.payload["data"]["chunkLength"].get<std::uint64_t>();
        }
    }
    EXPECT_EQ(received, size);
}
