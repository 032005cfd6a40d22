#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <thread>
#include <utility>
#include <vector>

namespace tarvo {

/// The process's multi-threaded runtime: an io_context run by worker threads for asynchronous
/// tasks (sockets, timers, the LAN server) and a separate pool for blocking work (print jobs,
/// printer listing), so that a slow printer never stalls the network side.
class Runtime {
public:
    explicit Runtime(unsigned workers = default_workers(), unsigned blocking_threads = 8);
    ~Runtime();

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::io_context& io() { return io_; }
    boost::asio::thread_pool& blocking_pool() { return blocking_; }

    /// Runs `task` on a worker of the asynchronous side.
    template <class Task>
    void spawn(Task&& task) {
        boost::asio::post(io_, std::forward<Task>(task));
    }

    /// Runs `task` on the blocking pool.
    template <class Task>
    void spawn_blocking(Task&& task) {
        boost::asio::post(blocking_, std::forward<Task>(task));
    }

    /// Stops both sides and joins their threads; called by the destructor too.
    void shutdown();

private:
    static unsigned default_workers();

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running_;
    boost::asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
};

}  // namespace tarvo
