#include "commands/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using tarvo::process::run_tool;
using tarvo::process::ToolRun;

std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(RunTool, PassesInputThroughAndReportsTheExitStatus) {
    std::string input(300000, 'x');  // more than a pipe holds, both ways
    input[0] = '\0';
    auto echoed = run_tool({{"cat"}, as_bytes(input), 5s});
    ASSERT_TRUE(echoed.ok());
    EXPECT_EQ(echoed->status, 0);
    EXPECT_EQ(echoed->out, input);

    auto failed = run_tool({{"sh", "-c", "echo out; echo err >&2; exit 3"}, {}, 5s});
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->status, 3);
    EXPECT_EQ(failed->out, "out\n");  // standard error is not part of the output

    auto empty = run_tool({{"cat"}, as_bytes(""), 5s});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->out, "");
}

TEST(RunTool, RunsUnderTheCLocaleWhateverTheProcessUses) {
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    auto run = run_tool({{"sh", "-c", "printf %s \"$LC_ALL\""}, {}, 5s});
    ::unsetenv("LC_ALL");
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->out, "C");
}

TEST(RunTool, TheToolInheritsOnlyItsStandardStreams) {
    // A descriptor some other module opened without close-on-exec (a listening socket, say).
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    auto run = run_tool({{"sh", "-c", "ls /proc/$$/fd"}, {}, 5s});
    ::close(leaked);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->out, "0\n1\n2\n");
}

/// The tool's process id, which the scripts below write down before they stall or quit.
class ReapedTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-child-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string pid_file() const { return (dir_ / "pid").string(); }
    bool still_exists() const {
        std::ifstream in(pid_file());
        std::string pid;
        in >> pid;
        return !pid.empty() && std::filesystem::exists("/proc/" + pid);  // zombies count too
    }

    std::filesystem::path dir_;
};

TEST_F(ReapedTool, AToolPastItsLimitIsKilledAndReaped) {
    const auto started = std::chrono::steady_clock::now();
    auto run = run_tool({{"sh", "-c", "echo $$ > " + pid_file() + "; exec sleep 30"}, {}, 300ms});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, tarvo::process::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(still_exists());
}

TEST_F(ReapedTool, AToolThatStopsReadingFailsTheWriteAndIsStillReaped) {
    const std::string input(4 << 20, 'x');
    auto run =
        run_tool({{"sh", "-c", "echo $$ > " + pid_file() + "; exit 0"}, as_bytes(input), 5s});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, tarvo::process::kWriteFailed);
    EXPECT_FALSE(still_exists());
}

TEST(RunTool, AMissingProgramCannotStart) {
    auto run = run_tool({{"tarvo-no-such-tool"}, {}, 5s});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, tarvo::process::kStartFailed);
}

}  // namespace
