/*
 * Builds the application context on a thread with a larger, fixed stack and hands it to the
 * caller. The job record lives on the caller's stack, and the join keeps it alive until the thread
 * is done. Failure does not return: a failed build exits the process and a thread that cannot
 * start aborts it.
 */
#include "context/context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "context/embedded.h"

namespace tarvo::context {

namespace {

// 8388608 bytes; the message printed when the thread cannot start repeats this size as text.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct ThreadJob {
    const std::function<host::Result<host::Context>()>* factory;
    std::optional<host::Result<host::Context>> result;
};

void* run_job(void* raw) {
    auto* job = static_cast<ThreadJob*>(raw);
    // Exceptions are turned into a result here, because one that left the thread's entry function
    // would terminate the process.
    try {
        job->result.emplace((*job->factory)());
    } catch (const std::exception& e) {
        job->result.emplace(host::Error{"CONTEXT_INVALID", e.what()});
    } catch (...) {
        job->result.emplace(host::Error{"CONTEXT_INVALID", "unknown failure"});
    }
    return nullptr;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "tarvo: failed to create the application context: %s\n", message.c_str());
    std::fflush(stderr);
    // `_Exit` runs no exit handlers or static destructors.
    std::_Exit(kContextFailureStatus);
}

}  // namespace

host::Result<host::Context> generate() {
    return host::Context::from_config(embedded_config(), embedded_assets());
}

host::Context create_on_own_thread(const std::function<host::Result<host::Context>()>& factory) {
    // std::thread cannot choose its stack size, so this one thread is a pthread.
    ThreadJob job{.factory = &factory, .result = std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackBytes);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, run_job, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "tarvo: unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!job.result || !job.result->ok()) {
        die(job.result ? job.result->error().message() : "no result");
    }
    // The join has already ordered the thread's write before this read, so no lock is needed.
    return std::move(*job.result).value();
}

}  // namespace tarvo::context
