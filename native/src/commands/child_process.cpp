/*
 * Runs an external tool under a single deadline, optionally feeding its standard input and
 * collecting its standard output. `run_tool` opens the pipes, spawns the child, closes its own
 * copies of the child's ends, pumps data both ways and then reaps the process, which happens
 * before any return that follows a successful start. Failures come back as codes, whereas a
 * non-zero exit status is an ordinary result.
 */
#include "commands/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "commands/unique_fd.h"

extern char** environ;

namespace tarvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using commands::UniqueFd;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

bool open_pipe(Pipe& pipe) {
    int fds[2];
    // Close-on-exec is set as the pipe is created, so a child started by another thread at that
    // moment cannot inherit an end. A stray write end would keep the reader from seeing end of
    // file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return true;
}

host::Error failure(const char* code) {
    return host::Error{code, {}};
}

/// A broken pipe must answer EPIPE to this thread's write, not end the process. SIGPIPE from a
/// write goes to the writing thread, so blocking it here is enough; a signal raised meanwhile is
/// taken off before the mask comes back.
class SigpipeBlocked {
  public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() {
        const timespec now{0, 0};
        // The zero timeout makes this a poll: it fails at once when no SIGPIPE is pending, which
        // ends the loop.
        while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
};

// LC_ALL outranks LANG and the other LC_ variables, so replacing it alone puts the tool in the C
// locale. The inherited entry is left out because duplicates would make it unclear which one
// counts.
std::vector<std::string> c_locale_environment() {
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) {
            env.emplace_back(*entry);
        }
    }
    env.emplace_back("LC_ALL=C");
    return env;
}

// The pointers refer into `words`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for the spawn call.
std::vector<char*> c_strings(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int remaining_ms(Clock::time_point deadline) {
    // Rounds up, so 0.4 ms left becomes 1 and `poll` does not give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // A passed deadline becomes 0, because `poll` takes a negative timeout as waiting without
    // limit.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

/// Waits for the child until the deadline, then kills it; always reaps it. Answers the exit
/// status, or the code of what went wrong.
host::Result<int> reap(pid_t pid, Clock::time_point deadline, bool already_late) {
    int raw = 0;
    if (!already_late) {
        for (;;) {
            const pid_t done = ::waitpid(pid, &raw, WNOHANG);
            if (done == pid) {
                // A child ended by a signal has no exit code and answers -1; one that calls
                // `exit(3)` answers 3.
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            if (done < 0 && errno != EINTR) {
                return failure(kWaitFailed);
            }
            // Tested after `waitpid`, so a child that has already exited still delivers its status
            // when the deadline has just passed.
            if (Clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait is enough here; without it the dead
    // child would stay a zombie.
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return failure(kTimedOut);
}

// Starts the child in the constructor and records its pid, but has no destructor that waits: the
// caller must pass the pid to `reap`.
class Spawned {
  public:
    Spawned(const ToolRun& run, Pipe& in, Pipe& out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (run.input) {
            posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        // The duplicate does not carry close-on-exec, so it survives into the tool while the
        // original pipe ends close.
        posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Descriptors another module opened without close-on-exec stay out of the tool too.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        // A signal mask and ignored signals pass through exec, so the tool is given an empty mask
        // and the default SIGPIPE action whatever the calling thread has set.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> words = run.argv;
        std::vector<std::string> env = c_locale_environment();
        // Returns an error number instead of setting `errno`, hence the test for 0. The pointer
        // arrays are temporaries that last until the call is over.
        started_ = ::posix_spawnp(&pid_, words.front().c_str(), &actions, &attributes,
                                  c_strings(words).data(), c_strings(env).data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    bool started_ = false;
};

enum class Pump { done, write_failed, timed_out };

/// Feeds the input and drains the output together, so a tool that answers before it has read
/// everything cannot stall the run.
Pump pump(std::span<const std::uint8_t> input, UniqueFd& to_tool, UniqueFd& from_tool,
          std::string& out, Clock::time_point deadline) {
    SigpipeBlocked sigpipe;
    std::size_t written = 0;
    // Closing at once gives the tool its end of input; a write of zero bytes below would count as
    // a failure.
    if (to_tool && input.empty()) {
        to_tool.reset();
    }
    while (from_tool || to_tool) {
        // poll() skips the entry of a side already closed (its descriptor is -1).
        pollfd fds[2] = {{from_tool.get(), POLLIN, 0}, {to_tool.get(), POLLOUT, 0}};
        const int ready = ::poll(fds, 2, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the deadline has passed. Any `poll` error but EINTR is handled alike, and
        // `reap` then kills the child without waiting.
        if (ready <= 0) {
            return Pump::timed_out;
        }
        // Any event counts, not just POLLOUT: when the tool has closed its input, the write is
        // still tried and fails with EPIPE.
        if (to_tool && fds[1].revents != 0) {
            const ssize_t n =
                ::write(to_tool.get(), input.data() + written, input.size() - written);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n <= 0) {
                return Pump::write_failed;
            }
            // A write may take only part: if 4096 of 10000 bytes go through, the next starts at
            // offset 4096 with 5904 left.
            written += static_cast<std::size_t>(n);
            if (written == input.size()) {
                to_tool.reset();
            }
        }
        // A hang-up can arrive without POLLIN. The read then returns 0 and closes this side, where
        // a test for POLLIN alone would spin until the deadline.
        if (fds[0].revents != 0) {
            char buffer[4096];
            const ssize_t n = ::read(from_tool.get(), buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n <= 0) {
                from_tool.reset();
            } else {
                out.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    return Pump::done;
}

}  // namespace

host::Result<ToolOutput> run_tool(const ToolRun& run) {
    // One deadline covers pumping and waiting: with a limit of 5 s, a pump that takes 3 s leaves 2
    // s for the exit.
    const Clock::time_point deadline = Clock::now() + run.limit;
    Pipe in;
    Pipe out;
    // Without input the first pipe is not opened, so `in.write` stays empty and `pump` only reads.
    if (run.argv.empty() || (run.input && !open_pipe(in)) || !open_pipe(out)) {
        return failure(kStartFailed);
    }
    const Spawned child(run, in, out);
    // The child has its own copies by now. Keeping `in.read` would hide a tool that stopped
    // reading, and keeping `out.write` would hold back end of file on the output.
    in.read.reset();
    out.write.reset();
    if (!child.started()) {
        return failure(kStartFailed);
    }
    // `poll` reports room for some bytes, not for all. A blocking write of a long input could
    // therefore hang past the deadline.
    if (in.write) {
        ::fcntl(in.write.get(), F_SETFL, O_NONBLOCK);
    }

    ToolOutput result;
    const Pump pumped = pump(run.input.value_or(std::span<const std::uint8_t>{}), in.write,
                             out.read, result.out, deadline);
    // Closed before the wait, so a child still blocked on either pipe gets end of file or a broken
    // pipe and can exit.
    in.write.reset();
    out.read.reset();
    host::Result<int> status = reap(child.pid(), deadline, pumped == Pump::timed_out);
    // Checked after reaping and ahead of the status, so a failed write is reported even if the
    // child then also ran out of time.
    if (pumped == Pump::write_failed) {
        return failure(kWriteFailed);
    }
    if (!status) {
        return status.error();
    }
    result.status = status.value();
    return result;
}

}  // namespace tarvo::process
