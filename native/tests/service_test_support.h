#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "context/context.h"
#include "host/services.h"
#include "host_test_support.h"

namespace tarvo::host::testing {

/// A test of host services: a folder of its own, a generated context and the services' environment.
/// The test registers the services it calls on `router_`; `call` sends one command and waits for
/// its answer.
class HostServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-services-XXXXXX";
        root_ = mkdtemp(pattern);
        Result<Context> context = tarvo::context::generate();
        ASSERT_TRUE(context.ok());
        context_.emplace(std::move(context).value());
        env_.context = &*context_;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    Answer call(const std::string& command, nlohmann::json args) {
        router_->route(calls_.call(command, std::move(args)));
        return calls_.wait_for(++count_);
    }

    std::filesystem::path root_;
    std::optional<Context> context_;
    ServiceEnv env_;
    std::optional<CommandRouter> router_;
    AsyncCalls calls_;
    /// The answers asked for so far.
    std::size_t count_ = 0;
};

}  // namespace tarvo::host::testing
