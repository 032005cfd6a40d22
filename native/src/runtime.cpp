#include "runtime.h"

// Asio's non-template code is compiled once, here (BOOST_ASIO_SEPARATE_COMPILATION is set for
// every user of the runtime library).
#include <boost/asio/impl/src.hpp>

#include <algorithm>
#include <cstdio>

namespace tarvo {

unsigned Runtime::default_workers() {
    return std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
}

Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : keep_running_(io_.get_executor()), blocking_(blocking_threads) {
    for (unsigned i = 0; i < workers; ++i) {
        workers_.emplace_back([this] {
            for (;;) {
                try {
                    io_.run();
                    return;
                } catch (const std::exception& e) {
                    // A task's exception must not end the worker nor the process.
                    std::fprintf(stderr, "runtime: task failed: %s\n", e.what());
                }
            }
        });
    }
}

Runtime::~Runtime() {
    shutdown();
}

void Runtime::shutdown() {
    keep_running_.reset();
    io_.stop();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    workers_.clear();
    blocking_.stop();
    blocking_.join();
}

}  // namespace tarvo
