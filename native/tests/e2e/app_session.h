// Runs the whole application under a private Xvfb with a driver script added to its pages; the
// script reports through the page console, which the application copies to standard output.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::e2e {

namespace fs = std::filesystem;

/// A child process, with its standard output (and error) on a pipe when captured.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

inline Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture,
                   int extra_fd_to_3 = -1) {
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (capture) {
            dup2(pipe_fds[1], STDOUT_FILENO);
            dup2(pipe_fds[1], STDERR_FILENO);  // WebKit writes page console lines here
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        if (extra_fd_to_3 >= 0) dup2(extra_fd_to_3, 3);
        for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> raw;
        for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        _exit(127);
    }
    if (capture) close(pipe_fds[1]);
    return {pid, capture ? pipe_fds[0] : -1};
}

/// Reads one line, waiting at most until `deadline`.
inline std::optional<std::string> read_line(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (const std::size_t end = buffer.find('\n'); end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

/// Waits for a child for at most `seconds`; kills it when it does not end.
inline std::optional<int> wait_exit(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

/// An X server of its own: Xvfb, or the `server` command line given, picks a free display
/// number and writes it on descriptor 3.
class PrivateXvfb {
  public:
    explicit PrivateXvfb(std::vector<std::string> server = {"Xvfb", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        server.insert(server.begin() + 1, {"-displayfd", "3"});
        child_ = spawn(server, {}, false, fds[1]);
        close(fds[1]);
        std::string buffer;
        const auto number = read_line(fds[0], buffer, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        close(fds[0]);
        if (number) display_ = ":" + *number;
    }
    ~PrivateXvfb() {
        if (child_.pid > 0) {
            kill(child_.pid, SIGTERM);
            waitpid(child_.pid, nullptr, 0);
        }
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    /// Empty when the server did not start.
    [[nodiscard]] const std::string& display() const { return display_; }

  private:
    Child child_;
    std::string display_;
};

/// Runs `app` with `driver` (and `more_args`) in a home of its own until it ends or `seconds`
/// pass; every output line goes to `on_line`. Answers the exit status, or nothing when the
/// process had to be killed.
inline std::optional<int> run_application(const std::string& app, const std::string& driver, const std::string& display,
                                          const fs::path& home, int seconds,
                                          const std::function<void(const std::string&)>& on_line,
                                          const std::vector<std::string>& more_args = {}) {
    // A private session bus: without one, each start would look for a bus through the X server
    // and find the one a previous start left there.
    std::vector<std::string> argv = {"dbus-run-session", "--", app, driver};
    argv.insert(argv.end(), more_args.begin(), more_args.end());
    Child child = spawn(argv,
                        {"DISPLAY=" + display, "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                         "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
                         "WEBKIT_DISABLE_COMPOSITING_MODE=1", "NO_AT_BRIDGE=1"},
                        true);
    std::string buffer;
    std::deque<std::string> last_lines;  // shown when the run overstays, to tell where it stopped
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (const std::optional<std::string> line = read_line(child.out, buffer, deadline)) {
        last_lines.push_back(line->substr(0, 300));
        if (last_lines.size() > 30) last_lines.pop_front();
        on_line(*line);
    }
    close(child.out);
    if (std::chrono::steady_clock::now() >= deadline) {
        std::cerr << "the application was still running after " << seconds << " s; its last lines:\n";
        for (const std::string& line : last_lines) std::cerr << "  | " << line << '\n';
    }
    return wait_exit(child.pid, 20);
}

}  // namespace tarvo::e2e
