/*
 * Checks that the app plugin, built from the program's own manifest context, answers its name,
 * version and identifier commands and declines one it does not know. Each Invocation gets an
 * Answerer that pushes responses into a local vector, so the test can count exactly how many
 * answers each command produced.
 */
#include "host/dispatch/invocation.h"
#include "host/plugins/app_plugin.h"
#include "manifest/context.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;

namespace {

TEST(AppPlugin, AnswersFromTheProgramsOwnManifest) {
    manifest::Context context = manifest::build_context("https://app.quilmare.eu/");
    AppPlugin plugin(context.package, context.config.identity.identifier);
    EXPECT_EQ(plugin.name(), "app");

    // Expected answers are JSON text, so the strings keep their surrounding quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"name", "\"Quilmare\""}, {"version", "\"1.0.0\""}, {"identifier", "\"com.quilmare.app\""}};
    for (const auto& [command, expected] : cases) {
        std::vector<BridgeResponse> answers;
        Invocation invocation(
            nullptr, command, BridgeBody(), HeaderList{}, GrantList{},
            Answerer([&](BridgeResponse r, const AnsweredCall&) { answers.push_back(r); },
                     AnsweredCall{"plugin:app|" + command, 1, 2}));
        // handle returning true means the plugin took the command, and exactly one answer must
        // have gone out through the Answerer.
        EXPECT_TRUE(plugin.handle(invocation)) << command;
        ASSERT_EQ(answers.size(), 1u) << command;
        EXPECT_EQ(answers[0].json_text(), expected) << command;
    }

    int answered = 0;
    Invocation unknown(
        nullptr, "bundle_type", BridgeBody(), HeaderList{}, GrantList{},
        Answerer([&](BridgeResponse, const AnsweredCall&) { ++answered; }, AnsweredCall{}));
    // bundle_type is declined: handle returns false and the answerer is never called, so the
    // plugin itself sends nothing for it.
    EXPECT_FALSE(plugin.handle(unknown));
    EXPECT_EQ(answered, 0);
}

} // namespace
