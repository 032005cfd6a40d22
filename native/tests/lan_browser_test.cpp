// A real headless Chromium loads the display page and its modules from the LAN server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "context/context.h"
#include "lan_display/lan_display.h"
#include "lan_test_support.h"
#include "runtime.h"

namespace {

using namespace tarvo::lan;
using namespace lan_test;

// Runs the command through a shell and returns what it wrote to standard output. A pipe that can't
// be opened gives an empty string, and the exit status is dropped, so a caller can judge success
// only by the text.
std::string run_and_capture(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    // A read of zero bytes, at end of output or on an error, ends the loop. The last chunk is
    // usually short, so the append takes its length from `got`.
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, got);
    }
    ::pclose(pipe);
    return output;
}

TEST(LanBrowser, ChromiumRendersTheDisplayPageServedOverTheNetwork) {
    const char* chromium = "/usr/bin/chromium";
    if (!std::filesystem::exists(chromium)) {
        GTEST_SKIP() << "chromium is not installed";
    }
    auto context = tarvo::context::generate();
    ASSERT_TRUE(context.ok()) << context.error().message();
    RecordingEvents events;
    tarvo::Runtime runtime{2, 2};
    LanOptions options;
    options.bind_address = "127.0.0.1";
    // Declared after `events` and `runtime`, so it is destroyed before both of the objects it was
    // started with.
    LanDisplay lan(catalog_of(context->assets), options);
    const CommandResult status =
        lan.start("main", runtime, events, StartArgs{.secret = kSecret, .port = 0});
    ASSERT_TRUE(status.ok());
    // Port 0 leaves the choice to the system, so the real port has to be read back from the
    // status.
    const std::string address =
        "http://127.0.0.1:" + std::to_string(status->at("port").get<int>()) + "/ecran?k=" + kSecret;

    // The process id in the name keeps test processes running side by side out of each other's
    // profile.
    const std::filesystem::path profile = std::filesystem::temp_directory_path() /
                                          ("tarvo-lan-chromium-" + std::to_string(::getpid()));
    // The single quotes keep the shell from treating the `?` in the address as a wildcard.
    // `timeout` ends a hung browser after 60 seconds; the output is then whatever was printed, and
    // the match below fails if that holds no rendered root.
    const std::string dom = run_and_capture(
        "timeout 60 " + std::string(chromium) +
        " --headless --disable-gpu --no-sandbox --no-first-run --disable-background-networking "
        "--disable-component-update"
        " --disable-sync --user-data-dir=" +
        profile.string() + " --virtual-time-budget=5000 --dump-dom '" + address + "' 2>/dev/null");
    std::filesystem::remove_all(profile);
    // The page's module ran under its policy and rendered into #root.
    EXPECT_THAT(dom, ::testing::ContainsRegex("<div id=\"root\"><[a-z]"));
}

}  // namespace
