/*
 * Owns the outside resources of test fixtures: temporary folders, child processes and shell
 * commands. A ServiceProcess forks, wires the child's input to a pipe and its output to a log,
 * then executes the program; its pid is the whole state, with -1 for none. Moves hand the pid
 * over, so one object at a time stops and reaps the child.
 */
#include "support/service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tarvo::testing {

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ServiceProcess::ServiceProcess(const std::vector<std::string>& argv, const std::string& input,
                               const std::filesystem::path& log) {
    int in[2];
    // Close-on-exec keeps the pipe's write end out of the started program, which would otherwise
    // never see its input end. The dup2 copies below don't carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // execvp needs a null-terminated array. It returns only on failure, so a missing program
        // shows up as a child exiting with 127, not as an exception here.
        std::vector<char*> words;
        for (const std::string& word : argv) {
            words.push_back(const_cast<char*>(word.c_str()));
        }
        words.push_back(nullptr);
        ::execvp(words[0], words.data());
        ::_exit(127);
    }
    ::close(in[0]);
    if (!input.empty()) {
        [[maybe_unused]] const ssize_t written = ::write(in[1], input.data(), input.size());
    }
    ::close(in[1]);
}

ServiceProcess::ServiceProcess(ServiceProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)) {}

ServiceProcess& ServiceProcess::operator=(ServiceProcess&& other) noexcept {
    // The current child has to end before its pid is overwritten, or nothing could stop it later.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    return *this;
}

ServiceProcess::~ServiceProcess() {
    stop();
}

void ServiceProcess::stop() {
    // Also guards kill: a pid of -1 would signal every process this user may signal, and 0 the
    // whole process group.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Polls for up to about 2 seconds (200 times 10 ms) before SIGKILL; waitpid also reaps the
    // child, so no zombie stays.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string shell_output(const std::string& command_line) {
    std::string out;
    if (FILE* pipe = ::popen(command_line.c_str(), "r")) {
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

void run_or_throw(const std::string& command_line) {
    if (std::system(command_line.c_str()) != 0) {
        throw std::runtime_error("set-up command failed: " + command_line);
    }
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace tarvo::testing
