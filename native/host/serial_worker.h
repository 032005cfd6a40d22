#pragma once

#include <functional>
#include <memory>

namespace tarvo::host {

/// One thread that runs posted work in the order it was posted, so that a service's slow calls
/// (a busy database, a slow disk) never hold the thread that routes the pages' calls.
/// Destroying it lets the thread finish the work under way and drops the rest; nothing waits
/// for a call that hangs.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> work);

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

}  // namespace tarvo::host
