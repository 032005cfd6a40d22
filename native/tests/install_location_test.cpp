/*
 * Runs the install check against a fake system that keeps real files in a temporary folder but
 * scripts the dialogs, the mount flags and the failures. Each scenario builds a bundle, sets the
 * running executable, queues dialog answers and calls check_install_location, then looks at the
 * files left on disk and at what the fake recorded. The fixture makes a new folder for each test;
 * loops over several scenarios also replace the fake, because its records only grow. Version
 * comparison, language choice and the text table are tested on their own, without the fake.
 */
#include "install_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "install_location_texts.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvo::install_location;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison rather than as an exception.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A Mac-like system inside a temporary folder: real files, scripted answers and failures.
class FakeSystem : public InstallPlatform {
public:
    explicit FakeSystem(fs::path root) : root_(std::move(root)) {}

    std::optional<fs::path> executable;
    std::map<fs::path, bool> read_only_mounts;  // absent: flags unreadable
    // French unless a test changes it, which is why most expected titles are French.
    std::optional<std::string> language = "fr-FR";
    std::vector<bool> answers;                  // one per dialog, in order; missing = decline
    std::set<std::string> failing;              // "copy", "rename-aside", "rename-in", "open"

    std::vector<DialogTexts> dialogs;
    std::vector<fs::path> opened, revealed, detached;
    bool exited = false;

    std::optional<fs::path> executable_path() override { return executable; }
    // Looks up the exact path, so a flag is found only when the code asks about the volume's own
    // folder, such as Volumes/Tarvo, and not about a path inside it.
    std::optional<bool> is_read_only_mount(const fs::path& path) override {
        const auto it = read_only_mounts.find(path);
        return it == read_only_mounts.end() ? std::nullopt : std::optional(it->second);
    }
    fs::path install_root() override { return root_ / "Applications"; }
    fs::path volume_root() override { return root_ / "Volumes"; }
    bool exists(const fs::path& path) override { return fs::exists(path); }
    // The text keeps the newline that make_bundle writes, so the version comparison gets "1.9\n"
    // and has to cope with it.
    std::optional<std::string> installed_version(const fs::path& bundle) override {
        if (!fs::exists(bundle / "Contents" / "version")) {
            return std::nullopt;
        }
        return read_file(bundle / "Contents" / "version");
    }
    bool copy_tree(const fs::path& from, const fs::path& to) override {
        if (failing.contains("copy")) {
            fs::create_directories(to / "partial");  // a half-done copy must not stay behind
            return false;
        }
        fs::copy(from, to, fs::copy_options::recursive);
        return true;
    }
    // Success means the path is gone afterwards, so removing something that was never there
    // succeeds too.
    bool remove_tree(const fs::path& path) override {
        fs::remove_all(path);
        return !fs::exists(path);
    }
    // Tells the steps of a replacement apart by their names. Moving Tarvo.app to
    // Tarvo.app.previous is "rename-aside"; moving Tarvo.app.installing to Tarvo.app is
    // "rename-in". Moving .previous back to .app matches neither, so an old copy can still be
    // restored while "rename-in" is set to fail.
    bool rename(const fs::path& from, const fs::path& to) override {
        const bool into_target = to.extension() == ".app";
        const bool aside = to.string().ends_with(".previous");
        if ((aside && failing.contains("rename-aside")) ||
            (into_target && from.string().ends_with(".installing") && failing.contains("rename-in"))) {
            return false;
        }
        // The error_code overload turns a failed rename into false instead of an exception.
        std::error_code error;
        fs::rename(from, to, error);
        return !error;
    }
    bool open(const fs::path& bundle) override {
        if (failing.contains("open")) {
            return false;
        }
        opened.push_back(bundle);
        return true;
    }
    void reveal(const fs::path& path) override { revealed.push_back(path); }
    void detach_in_background(const fs::path& volume) override { detached.push_back(volume); }
    std::optional<std::string> preferred_language() override { return language; }
    bool ask(const DialogTexts& texts) override {
        dialogs.push_back(texts);
        // The dialog has just been added, so size() - 1 is its own index. With answers = {true},
        // the first dialog is accepted and a second one is declined, since 2 > 1.
        return dialogs.size() <= answers.size() && answers[dialogs.size() - 1];
    }
    // Only recorded, so the check returns and the test can go on.
    void request_exit() override { exited = true; }

private:
    fs::path root_;
};

class InstallGuard : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/tarvo-install-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "Applications");
        system_ = std::make_unique<FakeSystem>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Returns the path of the executable inside the bundle, ready to be used as the running one.
    // The version is written into both files, so a test can tell which copy it finds at the
    // target.
    fs::path make_bundle(const fs::path& bundle, const std::string& version) {
        fs::create_directories(bundle / "Contents" / "MacOS");
        std::ofstream(bundle / "Contents" / "MacOS" / "tarvo") << "binary " << version;
        std::ofstream(bundle / "Contents" / "version") << version << "\n";
        return bundle / "Contents" / "MacOS" / "tarvo";
    }

    // The running copy on a read-only disk image.
    void run_from_image(const std::string& bundle_name = "Tarvo.app") {
        system_->executable = make_bundle(root_ / "Volumes" / "Tarvo" / bundle_name, "1.114.0");
        // The flag belongs to the volume's folder, one level above the bundle.
        system_->read_only_mounts[root_ / "Volumes" / "Tarvo"] = true;
    }

    fs::path root_;
    std::unique_ptr<FakeSystem> system_;
};

// An install is offered only from a read-only volume or a translocated path. When the flags cannot
// be read or no bundle is found, the check stays silent.
TEST_F(InstallGuard, DecidesFromWhereTheCopyRuns) {
    struct Case {
        const char* name;
        std::function<void(FakeSystem&, const fs::path&)> arrange;
        bool offers_install;
    };
    const std::vector<Case> cases = {
        {"installed copy", [this](FakeSystem& s, const fs::path& r) { s.executable = make_bundle(r / "Applications" / "Tarvo.app", "1.114.0"); }, false},
        {"writable volume", [this](FakeSystem& s, const fs::path& r) {
             s.executable = make_bundle(r / "Volumes" / "Disk" / "Tarvo.app", "1.114.0");
             // An explicit false, unlike the next case, where the missing entry means the flags
             // are unknown.
             s.read_only_mounts[r / "Volumes" / "Disk"] = false;
         }, false},
        {"mount flags unreadable", [this](FakeSystem& s, const fs::path& r) { s.executable = make_bundle(r / "Volumes" / "Disk" / "Tarvo.app", "1.114.0"); }, false},
        {"read-only image", [this](FakeSystem& s, const fs::path& r) {
             s.executable = make_bundle(r / "Volumes" / "Tarvo" / "Tarvo.app", "1.114.0");
             s.read_only_mounts[r / "Volumes" / "Tarvo"] = true;
         }, true},
        {"translocated", [this](FakeSystem& s, const fs::path& r) {
             // No mount flag is set here: the AppTranslocation folder in the path is enough. macOS
             // runs a quarantined app from such a path.
             s.executable = make_bundle(r / "private" / "AppTranslocation" / "A1" / "d" / "Tarvo.app", "1.114.0");
         }, true},
        {"no bundle", [](FakeSystem& s, const fs::path&) { s.executable = fs::path("/usr/bin/tarvo"); }, false},
        {"executable unknown", [](FakeSystem& s, const fs::path&) { s.executable.reset(); }, false},
    };
    for (const Case& c : cases) {
        // The bundle of the first case would otherwise count as installed in the later ones and
        // change the title they expect.
        fs::remove_all(root_ / "Applications");
        system_ = std::make_unique<FakeSystem>(root_);
        c.arrange(*system_, root_);
        check_install_location(*system_, "1.114.0");
        if (c.offers_install) {
            // No answers are queued, so the dialog is declined and nothing is copied.
            ASSERT_EQ(system_->dialogs.size(), 1U) << c.name;
            EXPECT_EQ(system_->dialogs[0].title, "Installer Tarvo dans Applications ?") << c.name;
        } else {
            EXPECT_THAT(system_->dialogs, IsEmpty()) << c.name;
        }
    }
}

TEST(InstallVersions, ComparesDigitRuns) {
    struct Case {
        const char* installed;
        const char* running;
        int order;
    };
    // Digit runs compare as numbers: in "1.9" against "1.114.0", 9 is less than 114, although text
    // order says the opposite. Missing runs count as 0, so "1.114" equals "1.114.0" and "" equals
    // "0.0". "v2 (build 7)" gives 2 and 7, and 2 beats 1. The run too long for an integer has to
    // drop out, leaving 1 against 1; clamping it would give "newer", and reading it as 0 "older".
    for (const Case& c : {Case{"1.114.0", "1.114.0", 0}, Case{"1.9", "1.114.0", -1}, Case{"1.114", "1.114.0", 0},
                          Case{"1.115.0", "1.114.0", 1}, Case{"v2 (build 7)", "1.114.0", 1},
                          Case{"99999999999999999999999.1", "1", 0}, Case{"", "0.0", 0}}) {
        const int order = compare_versions(c.installed, c.running);
        // Reduces the result to -1, 0 or 1, because only its sign matters.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.installed << " vs " << c.running;
    }
}

TEST(InstallLanguages, PrimaryPartOrEnglish) {
    struct Case {
        std::optional<std::string> preferred;
        const char* language;
    };
    // The part before "-" or "_" decides, whatever its case: "DE_de.UTF-8" gives "de". A language
    // without texts, an empty string and no preference all give English.
    for (const Case& c : {Case{"fr-FR", "fr"}, Case{"pt-BR", "pt"}, Case{"ja-JP", "en"}, Case{std::nullopt, "en"},
                          Case{"DE_de.UTF-8", "de"}, Case{"pl", "pl"}, Case{"", "en"}}) {
        EXPECT_EQ(pick_language(c.preferred), c.language) << c.preferred.value_or("(none)");
    }
}

TEST(InstallTexts, EveryLanguageHasEveryTextAndTheName) {
    for (const LanguageTexts& row : kTexts) {
        for (const std::string_view text : {row.install_title, row.install_message, row.install_accept,
                                            row.install_decline, row.installed_title, row.installed_message,
                                            row.installed_accept, row.installed_decline, row.failure_title,
                                            row.failure_message, row.failure_accept, row.failure_decline}) {
            EXPECT_FALSE(text.empty()) << row.language;
        }
        // {app} marks where the bundle's name goes; a translation that lost it would show a
        // message that does not name the app.
        EXPECT_NE(row.install_message.find("{app}"), std::string_view::npos) << row.language;
        EXPECT_NE(row.failure_message.find("{app}"), std::string_view::npos) << row.language;
    }
}

TEST_F(InstallGuard, InstallsOpensEjectsAndQuits) {
    run_from_image();
    system_->answers = {true};
    check_install_location(*system_, "1.114.0");
    const fs::path target = root_ / "Applications" / "Tarvo.app";
    EXPECT_EQ(read_file(target / "Contents" / "MacOS" / "tarvo"), "binary 1.114.0");
    // The copy is first made under the .installing name and then renamed, so no leftover may
    // remain beside the target.
    EXPECT_FALSE(fs::exists(target.string() + ".installing"));
    EXPECT_THAT(system_->opened, ElementsAre(target));
    // The whole volume is detached, not the bundle's folder.
    EXPECT_THAT(system_->detached, ElementsAre(root_ / "Volumes" / "Tarvo"));
    EXPECT_TRUE(system_->exited);
}

TEST_F(InstallGuard, DeclinedInstallDoesNothing) {
    run_from_image();
    system_->answers = {false};
    check_install_location(*system_, "1.114.0");
    EXPECT_FALSE(fs::exists(root_ / "Applications" / "Tarvo.app"));
    EXPECT_FALSE(system_->exited);
}

TEST_F(InstallGuard, SameOrNewerInstalledOffersToOpenIt) {
    for (const char* installed : {"1.114.0", "1.114", "2.0.0"}) {
        // A new fake for each version, since the checks below expect exactly one dialog and one
        // opened bundle.
        system_ = std::make_unique<FakeSystem>(root_);
        fs::remove_all(root_ / "Applications" / "Tarvo.app");
        make_bundle(root_ / "Applications" / "Tarvo.app", installed);
        run_from_image();
        system_->answers = {true};
        system_->language = "en-GB";
        check_install_location(*system_, "1.114.0");
        ASSERT_EQ(system_->dialogs.size(), 1U) << installed;
        EXPECT_EQ(system_->dialogs[0].title, "Tarvo is already installed");
        EXPECT_EQ(system_->dialogs[0].accept, "Open Tarvo");
        EXPECT_THAT(system_->opened, ElementsAre(root_ / "Applications" / "Tarvo.app"));
        // The old version text, with the newline from make_bundle, shows that the installed copy
        // was not overwritten, even when it equals the running one.
        EXPECT_EQ(read_file(root_ / "Applications" / "Tarvo.app" / "Contents" / "version"), std::string(installed) + "\n");
        EXPECT_TRUE(system_->exited);
    }
}

TEST_F(InstallGuard, OlderInstalledIsReplaced) {
    make_bundle(root_ / "Applications" / "Tarvo.app", "1.9");
    run_from_image();
    system_->answers = {true};
    check_install_location(*system_, "1.114.0");
    ASSERT_EQ(system_->dialogs.size(), 1U);
    // An older copy brings the same question as a first install; the dialog does not mention a
    // replacement.
    EXPECT_EQ(system_->dialogs[0].title, "Installer Tarvo dans Applications ?");
    EXPECT_EQ(read_file(root_ / "Applications" / "Tarvo.app" / "Contents" / "version"), "1.114.0\n");
    // The old copy is set aside as .previous during the swap and has to be gone once the new one
    // is in place.
    EXPECT_FALSE(fs::exists(root_ / "Applications" / "Tarvo.app.previous"));
}

TEST_F(InstallGuard, SuffixedBundleKeepsItsName) {
    run_from_image("Tarvo 2.app");
    system_->answers = {true};
    system_->language = "pt-BR";
    check_install_location(*system_, "1.114.0");
    ASSERT_EQ(system_->dialogs.size(), 1U);
    // The name in the title comes from the bundle's file name without ".app".
    EXPECT_EQ(system_->dialogs[0].title, "Instalar Tarvo 2 em Aplicações?");
    EXPECT_TRUE(fs::exists(root_ / "Applications" / "Tarvo 2.app"));
}

TEST_F(InstallGuard, FailuresKeepTheInstalledCopyAndExplain) {
    for (const char* step : {"copy", "rename-aside", "rename-in"}) {
        system_ = std::make_unique<FakeSystem>(root_);
        fs::remove_all(root_ / "Applications");
        // Each step starts from an installed 1.9, so the version read at the end tells whether the
        // old copy survived. For "rename-in" it has already been moved aside by then and must be
        // put back.
        make_bundle(root_ / "Applications" / "Tarvo.app", "1.9");
        run_from_image();
        system_->failing = {step};
        // The first answer accepts the install, the second accepts showing the bundle in the
        // Finder.
        system_->answers = {true, true};
        check_install_location(*system_, "1.114.0");
        ASSERT_EQ(system_->dialogs.size(), 2U) << step;
        EXPECT_EQ(system_->dialogs[1].title, "Copie impossible") << step;
        EXPECT_EQ(system_->dialogs[1].accept, "Afficher dans le Finder") << step;
        EXPECT_EQ(read_file(root_ / "Applications" / "Tarvo.app" / "Contents" / "version"), "1.9\n") << step;
        EXPECT_FALSE(fs::exists(root_ / "Applications" / "Tarvo.app.installing")) << step;
        EXPECT_THAT(system_->revealed, ElementsAre(root_ / "Volumes" / "Tarvo" / "Tarvo.app")) << step;
        // The running copy is the only one of its version that works, so it stays open.
        EXPECT_FALSE(system_->exited) << step;
    }
}

TEST_F(InstallGuard, OpenThatCannotStartKeepsRunning) {
    run_from_image();
    system_->failing = {"open"};
    system_->answers = {true};
    check_install_location(*system_, "1.114.0");
    // The running copy still lives on that volume, so it may be detached only after the installed
    // one has been opened.
    EXPECT_TRUE(system_->detached.empty());
    EXPECT_FALSE(system_->exited);
}

}  // namespace
