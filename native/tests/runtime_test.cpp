#include "runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace {

TEST(Runtime, RunsTasksOnBothSides) {
    tarvo::Runtime runtime(2, 2);
    std::promise<std::thread::id> async_side;
    std::promise<std::thread::id> blocking_side;
    runtime.spawn([&] { async_side.set_value(std::this_thread::get_id()); });
    runtime.spawn_blocking([&] { blocking_side.set_value(std::this_thread::get_id()); });
    EXPECT_NE(async_side.get_future().get(), std::this_thread::get_id());
    EXPECT_NE(blocking_side.get_future().get(), std::this_thread::get_id());
}

TEST(Runtime, ABlockingJobDoesNotStallAsyncTasks) {
    tarvo::Runtime runtime(1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    runtime.spawn_blocking([released] { released.wait(); });
    std::promise<void> ran;
    runtime.spawn([&] { ran.set_value(); });
    ran.get_future().wait();
    release.set_value();
}

TEST(Runtime, AThrowingTaskKeepsTheWorker) {
    tarvo::Runtime runtime(1, 1);
    runtime.spawn([] { throw std::runtime_error("boom"); });
    std::promise<void> after;
    runtime.spawn([&] { after.set_value(); });
    after.get_future().wait();
}

}  // namespace
