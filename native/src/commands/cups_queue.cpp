/*
 * Prints raw bytes through the `lp` program and lists destinations through `lpstat`, each run
 * being a child process with its own time limit. A print goes through a fixed order: check the
 * name, ask whether the queue is disabled, hand the bytes to `lp`, pick the job id out of its
 * answer, then poll until the job leaves the queue or the rounds run out. The `lpstat` checks
 * around a print are advisory, so one that cannot run does not fail it, while a failed `lp` or a
 * failed listing becomes an error code.
 */
#include "commands/cups_queue.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "commands/child_process.h"
#include "commands/printer_errors.h"
#include "commands/unicode_space.h"

namespace tarvo::printer {
namespace {

// The tools answer in the C locale; these tests do not depend on the process's own locale.
bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Output of a check that ran; a check that could not run (or ran out of time) gives nothing.
std::optional<std::string> query(std::vector<std::string> argv, std::chrono::milliseconds limit) {
    // The exit status is dropped here: a tool that ran and exited non-zero still yields its
    // output, which may be empty.
    host::Result<process::ToolOutput> run = process::run_tool({std::move(argv), {}, limit});
    if (!run) {
        return std::nullopt;
    }
    return std::move(run->out);
}

/// The word after the first "request id is " of `lp`'s answer, if any.
std::optional<std::string> job_id(std::string_view lp_output) {
    constexpr std::string_view marker = "request id is ";
    const std::size_t at = lp_output.find(marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = lp_output.substr(at + marker.size());
    // Cuts at a second marker so that the id is not read from beyond it: "request id is request id
    // is Q-7" leaves an empty piece and gives nothing, while "request id is Q-12 (1 file(s))"
    // gives `Q-12`.
    rest = rest.substr(0, rest.find(marker));
    const auto begin = std::find_if_not(rest.begin(), rest.end(), is_ascii_space);
    const auto end = std::find_if(begin, rest.end(), is_ascii_space);
    if (begin == end) {
        return std::nullopt;
    }
    return std::string(begin, end);
}

/// Whether `word` stands in `text` as a whole whitespace-separated word: job `Q-1` is not `Q-12`.
bool has_word(std::string_view text, std::string_view word) {
    // The search resumes one byte after a rejected hit. Looking for `Q-1` in "Q-12 Q-1", the hit
    // at 0 fails because `2` follows it, and the one at 5 ends the text and counts.
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool starts = at == 0 || is_ascii_space(text[at - 1]);
        const bool ends = end == text.size() || is_ascii_space(text[end]);
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

// Takes its own copy to lower in place; the phrases below must therefore stay in lower case.
bool reports_offline(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text.find("offline") != std::string::npos ||
           text.find("not connected") != std::string::npos ||
           text.find("unable to open") != std::string::npos;
}

// Success is the default outcome; only a state that reads as offline gives an error. With the
// default limits the pauses add up to 12 x 250 ms = 3 s, and each round adds up to two queries
// with their own limits.
host::Result<std::nullptr_t> watch(const std::string& queue, const std::string& job,
                                   const CupsLimits& limits) {
    for (int round = 0; round < limits.watch_rounds; ++round) {
        std::this_thread::sleep_for(limits.round_pause);
        const std::optional<std::string> jobs = query({"lpstat", "-o", queue}, limits.query);
        // A listing that could not be had ends the watch as a success too, since `lp` has already
        // accepted the job.
        if (!jobs || !has_word(*jobs, job)) {
            return nullptr;  // the job has left the queue
        }
        const std::optional<std::string> state = query({"lpstat", "-p", queue, "-l"}, limits.query);
        // The result of the cancel is ignored: the answer is "unreachable" whether or not the job
        // could be withdrawn.
        if (state && reports_offline(*state)) {
            (void)query({"cancel", job}, limits.query);
            return printer_error(kUnreachable);
        }
    }
    return nullptr;  // still queued: CUPS prints it once the printer comes back
}

}  // namespace

bool is_valid_queue_name(std::string_view name) {
    const auto allowed = [](char c) {
        return is_ascii_alnum(c) || c == '-' || c == '.' || c == ':' || c == '@' || c == '_';
    };
    // The emptiness test has to come first, because `front()` on an empty view is undefined.
    return !name.empty() && name.size() <= 127 && name.front() != '-' &&
           std::all_of(name.begin(), name.end(), allowed);
}

host::Result<std::nullptr_t> print_to_queue(const std::string& queue,
                                            std::span<const std::uint8_t> bytes,
                                            const CupsLimits& limits) {
    if (!is_valid_queue_name(queue)) {
        return printer_error(kQueueInvalid);
    }
    const std::optional<std::string> state = query({"lpstat", "-p", queue}, limits.query);
    // This match is case-sensitive, unlike the offline test, and a check without an answer lets
    // the print go on.
    if (state && state->find("disabled") != std::string::npos) {
        return printer_error(kUnreachable);
    }
    // With no file argument `lp` reads the job from its standard input, which is how `bytes`
    // reaches it.
    host::Result<process::ToolOutput> submitted =
        process::run_tool({{"lp", "-d", queue, "-o", "raw"}, bytes, limits.submit});
    if (!submitted) {
        // Two constants share a name: the qualified one is the process runner's code, the
        // unqualified one the printer code. Other runner failures, such as a time-out, become
        // "queue unavailable".
        return printer_error(submitted.error().code == process::kWriteFailed ? kWriteFailed
                                                                             : kQueueUnavailable);
    }
    if (submitted->status != 0) {
        return printer_error(kQueueUnavailable);
    }
    const std::optional<std::string> job = job_id(submitted->out);
    if (!job) {
        return nullptr;  // no job to follow: it counts as printed
    }
    return watch(queue, *job, limits);
}

host::Result<std::vector<std::string>> list_queues(const CupsLimits& limits) {
    host::Result<process::ToolOutput> run = process::run_tool({{"lpstat", "-e"}, {}, limits.query});
    if (!run) {
        return printer_error(kQueueUnavailable);
    }
    std::vector<std::string> names;
    std::string_view rest = run->out;
    while (!rest.empty()) {
        // A last line without a newline makes `find` return npos, which `min` turns into the
        // remaining length. For "a\nb" the first pass takes `a` and removes 2 bytes; the second
        // takes `b` and removes 1, not 2.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = text::trim_unicode_space(line);
        // Drops blank lines and any name that `print_to_queue` would refuse.
        if (is_valid_queue_name(line)) {
            names.emplace_back(line);
        }
    }
    std::sort(names.begin(), names.end());
    // `unique` removes only neighbouring duplicates, so the sort must come before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace tarvo::printer
