/*
 * Runs the Dispatcher over the access table and identity that manifest::build_context produces for
 * the program, with one plugin per core plugin name plus the channel plugin. Only app has real
 * commands; every other plugin is a PluginWithoutCommands, so a granted call to it ends in a
 * not-found answer. That answer tells a granted key apart from a refused one. Each of the table's
 * keys is tried from local main, from the remote page and from another local window.
 */
#include "fake_web_view.h"
#include "host/dispatch/command_key.h"
#include "host/dispatch/dispatcher.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/core_plugins.h"
#include "manifest/context.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;
using quilmare::host::testing::FakeWebView;

namespace {

// Dispatch over the program's own access table and plugin line-up, where every
// plugin but `app` knows no command yet.
class ProgramTable : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so m_context exists before the authority and
    // the local origin are taken from it, and the dispatcher comes last. The app command handler
    // given here declines everything.
    ProgramTable()
        : m_context(manifest::build_context("https://app.quilmare.eu/")),
          m_authority(m_context.access),
          m_dispatcher("key", LocalOrigin::for_front_end(m_context.config.build.front_end_source),
                       m_authority, m_plugins, [](Invocation&) { return false; }) {
        for (std::string_view name : core_plugin_names) {
            if (name == "app")
                m_plugins.register_plugin(std::make_shared<AppPlugin>(
                    m_context.package, m_context.config.identity.identifier));
            else
                m_plugins.register_plugin(
                    std::make_shared<PluginWithoutCommands>(std::string(name)));
        }
        m_plugins.register_plugin(
            std::make_shared<PluginWithoutCommands>(std::string(channel_plugin_name)));
    }

    // Expects exactly one answer per call; if none arrives, it returns a failure with a null error
    // so that later comparisons fail instead of reading from an empty vector.
    BridgeResponse call(const std::string& origin, const std::string& window,
                        const std::string& command) {
        BridgeRequest request;
        request.command = command;
        request.url = parse_url(origin).value();
        request.invoke_key = "key";
        std::vector<BridgeResponse> answers;
        m_dispatcher.dispatch(std::make_shared<FakeWebView>(window, window), std::move(request),
                              [&](BridgeResponse r, const AnsweredCall&) { answers.push_back(r); });
        EXPECT_EQ(answers.size(), 1u) << command;
        return answers.empty() ? BridgeResponse::failure(nullptr) : answers.front();
    }

    manifest::Context m_context;
    AccessAuthority m_authority;
    PluginRegistry m_plugins;
    Dispatcher m_dispatcher;
};

TEST_F(ProgramTable, LocalMainReachesEveryGrantedKeyAndNothingElseDoes) {
    // All 92 keys are checked three ways. From local main, tray keys find no plugin, app's name,
    // version and identifier succeed, and every other key reaches a plugin that knows no such
    // command. The remote page and the settings window both get the not-allowed text.
    ASSERT_EQ(m_context.access.allowed.size(), 92u);
    for (const auto& [key, grants] : m_context.access.allowed) {
        auto parts = split_command_key(key);
        std::string refused = not_allowed_text(key);

        BridgeResponse local = call("shell://localhost/", "main", key);
        if (parts.plugin == "tray")
            EXPECT_EQ(local.error(), "plugin tray not found") << key;
        else if (parts.plugin == "app" && (parts.command == "name" || parts.command == "version" ||
                                           parts.command == "identifier"))
            EXPECT_TRUE(local.is_success()) << key;
        else
            EXPECT_EQ(local.error(), command_not_found_text(parts.command)) << key;

        EXPECT_EQ(call("https://app.quilmare.eu/", "main", key).error(), refused) << key;
        EXPECT_EQ(call("shell://localhost/", "settings", key).error(), refused) << key;
    }
    // Keys outside the table are refused even from local main, and the program's own app command
    // is refused from the remote page.
    EXPECT_EQ(call("shell://localhost/", "main", "plugin:app|name").json_text(), "\"Quilmare\"");
    EXPECT_EQ(call("shell://localhost/", "main", "plugin:window|close").error(),
              "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(call("shell://localhost/", "main", "plugin:log|log").error(),
              "Command plugin:log|log not allowed by ACL");
    EXPECT_EQ(call("https://app.quilmare.eu/", "main", "reset_webview_mic_permission").error(),
              "Command reset_webview_mic_permission not allowed by ACL");
    // The exempt key reaches the channel plugin from the remote page.
    EXPECT_EQ(call("https://app.quilmare.eu/", "main", "plugin:__SHELL_CHANNEL__|fetch").error(),
              "Command fetch not found");
}

} // namespace
