#include "frontend_ready.h"

#include <atomic>

namespace tarvo::boot {

namespace {
std::atomic<bool> ready{false};
}

void mark_frontend_ready() {
    ready.store(true);  // sequentially consistent: the watchdog thread reads it without a lock
}

bool frontend_ready() {
    return ready.load();
}

}  // namespace tarvo::boot
