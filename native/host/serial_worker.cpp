/*
 * Runs posted work on one detached thread, in order. The thread and the owner share the queue
 * through a shared pointer, so it outlives the owner while work is still running.
 */
#include "host/serial_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarvo::host {

struct SerialWorker::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> work;
    bool stopping = false;
};

SerialWorker::SerialWorker() : queue_(std::make_shared<Queue>()) {
    std::thread([queue = queue_] {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(queue->mutex);
                queue->changed.wait(lock, [&] { return queue->stopping || !queue->work.empty(); });
                // Stopping is tested before the work is taken, so nothing new starts once the
                // destructor has set the flag.
                if (queue->stopping) return;
                next = std::move(queue->work.front());
                queue->work.pop_front();
            }
            // Runs without the lock, so posting never waits for slow work.
            next();
        }
    }).detach();
}

SerialWorker::~SerialWorker() {
    std::deque<std::function<void()>> dropped;  // destroyed here, outside the lock
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        dropped.swap(queue_->work);
    }
    queue_->changed.notify_all();
}

void SerialWorker::post(std::function<void()> work) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->work.push_back(std::move(work));
    }
    queue_->changed.notify_all();
}

}  // namespace tarvo::host
