#include "host/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The updater's tar and cp, the install guard's opener and every detached start get their
// standard streams only, whatever another module left open without close-on-exec.
TEST(HostProcess, ChildrenInheritOnlyTheirStandardStreams) {
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string check = "if [ -e /proc/$$/fd/" + std::to_string(leaked) + " ]; then echo kept; else echo closed; fi";

    EXPECT_EQ(tarvo::host::run_and_read({"sh", "-c", check}), "closed\n");
    EXPECT_EQ(tarvo::host::run_and_wait({"sh", "-c", check + " | grep -q closed"}), 0);

    // A detached child runs on its own time, and a loaded machine may take a while to start it.
    char pattern[] = "/tmp/tarvo-process-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const fs::path answer = folder / "answer";
    ASSERT_TRUE(tarvo::host::start_detached(
        {"sh", "-c", "exec > " + (folder / "partial").string() + "; " + check + "; mv " + (folder / "partial").string() + " " + answer.string()}));
    for (int i = 0; i < 300 && !fs::exists(answer); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(answer);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::close(leaked);
    fs::remove_all(folder);
    EXPECT_EQ(said, "closed\n");
}

}  // namespace
