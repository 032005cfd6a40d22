/*
 * Starts child programs from word lists and collects their result. One spawn helper sets up the
 * streams for all three entry points, which then differ in what follows: waiting for the exit
 * status, draining a pipe before waiting, or leaving the wait to a detached thread.
 */
#include "host/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tarvo::host {

namespace {

// The pointers borrow the strings of `argv`, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of the list.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& word : argv) {
        out.push_back(const_cast<char*>(word.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

std::optional<int> wait_for(pid_t child) {
    int status = 0;
    // A signal handler can interrupt the wait without the child having ended, so only EINTR is
    // retried.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

// Spawns with standard input on /dev/null and standard output on `stdout_fd` (or /dev/null).
std::optional<pid_t> spawn(const std::vector<std::string>& argv, int stdout_fd, bool new_session) {
    if (argv.empty()) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdout_fd >= 0) {
        // The duplicate on standard output does not inherit close-on-exec, so it stays open in the
        // child. This has to come before the close-from action below, which closes the original
        // descriptor.
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The child gets its standard streams only, whatever another module left open.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (new_session) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    pid_t child = 0;
    std::vector<char*> words = c_argv(argv);
    const int error = posix_spawnp(&child, words[0], &actions, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return std::nullopt;
    }
    return child;
}

}  // namespace

std::optional<int> run_and_wait(const std::vector<std::string>& argv) {
    const std::optional<pid_t> child = spawn(argv, -1, false);
    return child ? wait_for(*child) : std::nullopt;
}

std::optional<std::string> run_and_read(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const std::optional<pid_t> child = spawn(argv, pipe_fds[1], false);
    // The parent must drop its write end before reading; while it stays open, the loop below would
    // never see end of file.
    close(pipe_fds[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe_fds[0], buffer, sizeof(buffer));
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_fds[0]);
    // The output is drained before this wait, because a child blocked on a full pipe would never
    // exit. An empty optional also compares unequal to 0, so an abnormal end gives nothing too.
    if (!child || wait_for(*child) != 0) {
        return std::nullopt;
    }
    return output;
}

bool start_detached(const std::vector<std::string>& argv) {
    const std::optional<pid_t> child = spawn(argv, -1, true);
    if (!child) {
        return false;
    }
    // Reaped on a thread of its own so that a child ending before us leaves no zombie.
    std::thread([pid = *child] { (void)wait_for(pid); }).detach();
    return true;
}

}  // namespace tarvo::host
