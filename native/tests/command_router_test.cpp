#include "host/command_router.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "context/context.h"
#include "host_test_support.h"

namespace {

using nlohmann::json;
using tarvo::host::Answer;
using tarvo::host::CommandRouter;
using tarvo::host::InvokeMessage;

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarvo::host::Result<tarvo::host::Context> context = tarvo::context::generate();
        ASSERT_TRUE(context.ok()) << context.error().message();
        router_.emplace(context->permissions);
        for (const char* command : {"plugin:event|emit_to", "plugin:event|emit", "plugin:os|locale",
                                    "plugin:app|version", "plugin:window|set_size"}) {
            router_->add(command, tarvo::host::sync_handler([](const json&, std::string_view window) {
                             return tarvo::host::Result<json>(json(window));
                         }));
        }
        router_->add("plugin:fs|exists", [](InvokeMessage&) { throw std::runtime_error("disk gone"); });
        router_->set_app_handler([this](InvokeMessage& message) {
            if (message.command != "frontend_ready") return false;
            ++app_calls_;
            message.responder.resolve(nullptr);
            return true;
        });
    }

    Answer route(const std::string& command, const std::string& window, json args = json::object()) {
        router_->route(calls_.call(command, std::move(args), window));
        EXPECT_EQ(calls_.answers.size(), ++expected_) << command << " from " << window << " not answered once";
        return calls_.answers.back();
    }

    std::optional<CommandRouter> router_;
    tarvo::host::testing::Calls calls_;
    std::size_t expected_ = 0;
    int app_calls_ = 0;
};

TEST_F(RouterTest, ServiceCommandsFollowTheCallingWindowsPermissions) {
    struct Case {
        const char* window;
        const char* command;
        bool allowed;
    };
    const Case cases[] = {
        {"main", "plugin:window|set_size", true},          {"main", "plugin:event|emit", true},
        {"customer-display", "plugin:window|set_size", false}, {"customer-display", "plugin:event|emit", false},
        {"customer-display", "plugin:app|version", false},     {"customer-display", "plugin:event|emit_to", true},
        {"customer-display", "plugin:os|locale", true},        {"identify-1", "plugin:os|locale", false},
        {"identify-1", "plugin:event|emit_to", false},         {"customer-display-2", "plugin:os|locale", false},
        {"Main", "plugin:app|version", false},
    };
    for (const Case& c : cases) {
        const Answer answer = route(c.command, c.window);
        EXPECT_EQ(answer.ok, c.allowed) << c.window << " " << c.command << ": " << answer.error;
        if (c.allowed) {
            EXPECT_EQ(answer.value, c.window);  // the handler saw the calling window
        } else {
            EXPECT_EQ(answer.error, std::string(c.command) + " not allowed on window \"" + c.window + "\"");
        }
    }
}

TEST_F(RouterTest, PermittedCommandsWithoutMeaningHereAreUnsupported) {
    for (const char* command : {"plugin:menu|new", "plugin:tray|set_title"}) {
        const Answer answer = route(command, "main");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, std::string(command) + " is unsupported on this platform");
    }
    // A name no service offers is refused before anything else.
    EXPECT_NE(route("plugin:menu|explode", "main").error.find("not allowed"), std::string::npos);
}

TEST_F(RouterTest, OtherNamesGoToTheApplicationOrAreUnknown) {
    EXPECT_TRUE(route("frontend_ready", "customer-display").ok);
    EXPECT_EQ(app_calls_, 1);
    EXPECT_EQ(route("print_raw", "main").error, "unknown command print_raw");
}

TEST_F(RouterTest, AThrowingServiceIsAnsweredOnceWithItsError) {
    EXPECT_EQ(route("plugin:fs|exists", "main").error, "disk gone");
}

TEST_F(RouterTest, ServiceArgumentErrorsNameTheKeyAndTheCommand) {
    using Rule = tarvo::host::PermissionTable::Rule;
    CommandRouter router{tarvo::host::PermissionTable(std::vector<Rule>{Rule{"main", {"plugin:path|join"}}})};
    router.add("plugin:path|join", tarvo::host::sync_handler([](const json& args, std::string_view) {
                   return tarvo::host::Result<json>(json(tarvo::host::string_arg(args, "path")));
               }));
    router.route(calls_.call("plugin:path|join", {{"path", 3}}));
    ASSERT_EQ(calls_.answers.size(), 1U);
    EXPECT_EQ(calls_.answers[0].error, "invalid args `path` for command `plugin:path|join`: expected a string");
}

}  // namespace
