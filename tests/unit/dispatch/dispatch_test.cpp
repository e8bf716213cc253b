/*
 * Drives the Dispatcher end to end. A request carrying an origin URL, an invoke key and a command
 * arrives from a FakeWebView and is checked against an AccessAuthority built from a small table.
 * It is then routed to a registered plugin for "plugin:NAME|COMMAND" keys, or to the app command
 * handler passed to the dispatcher otherwise. The Dispatch fixture records every answer the
 * responder receives and every command each handler saw, so tests can check the answer text as
 * well as which handlers ran. A case table covers origins, window labels, key spellings and plugin
 * lookup.
 */
#include "fake_web_view.h"
#include "host/dispatch/dispatcher.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/core_plugins.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;
using quilmare::host::testing::FakeWebView;

namespace {

// Each fixture dispatcher is built with this key; the wrong-key test shows a request carrying any
// other key, even an empty one, gets no answer at all.
const std::string run_key = "ZZZZZZZZZZZZZZZZZZZZ";
const std::string service_origin = "https://app.quilmare.eu";

// One grant for local content in windows matching the pattern main; the access table tests show
// such a pattern matches only that exact label, not Main or main2.
manifest::CommandGrant main_window_grant() {
    manifest::CommandGrant grant;
    grant.context.kind = manifest::GrantContext::Kind::Local;
    grant.window_patterns.emplace_back("main");
    return grant;
}

// A few keys of the program's table: two the plugins below know, one the app
// plugin does not know, and one of a plugin that is never registered.
manifest::AccessTable small_table() {
    manifest::AccessTable table;
    // Each key gets exactly one grant, so a plugin handling a granted call sees grants().size()
    // equal to 1.
    for (const char* key :
         {"plugin:window|title", "plugin:app|name", "plugin:app|version", "plugin:app|identifier",
          "plugin:app|bundle_type", "plugin:tray|set_icon_as_template"})
        table.allowed[key].push_back(main_window_grant());
    return table;
}

// Records what reaches it and answers the one command it knows.
class RecordingPlugin final : public Plugin {
  public:
    RecordingPlugin(std::string name, std::string known)
        : m_name(std::move(name)), m_known(std::move(known)) {}
    std::string_view name() const override { return m_name; }
    // Every command and the grant count are recorded before the check, so declined commands still
    // show up in received. Only the known command is resolved, with the text "NAME COMMAND", for
    // example "window title".
    bool handle(Invocation& invocation) override {
        received.push_back(invocation.command());
        // Overwritten on each call, so it holds the count for the most recent one.
        grants_seen = invocation.grants().size();
        if (invocation.command() != m_known)
            return false;
        invocation.resolve(m_name + " " + m_known);
        return true;
    }
    std::vector<std::string> received;
    std::size_t grants_seen = 0;

  private:
    std::string m_name;
    std::string m_known;
};

// One call of the responder: the response together with the call it answers, whose command_key,
// callback and error are checked against the request.
struct Answer {
    BridgeResponse response;
    AnsweredCall call;
};

// Registers path (a plugin with no commands), the window recorder, the app plugin and the channel
// recorder, in that order, so a lookup for window or the channel has to pass over path first.
class Dispatch : public ::testing::Test {
  protected:
    Dispatch()
        : m_authority(small_table()),
          m_window(std::make_shared<RecordingPlugin>("window", "title")),
          m_channel(std::make_shared<RecordingPlugin>(std::string(channel_plugin_name), "fetch")) {
        // A second plugin of another name in front, so the search must skip it.
        m_plugins.register_plugin(std::make_shared<PluginWithoutCommands>("path"));
        m_plugins.register_plugin(m_window);
        manifest::PackageDetails package;
        package.name = "Quilmare";
        package.version = parse_semantic_version("1.0.0").value();
        m_plugins.register_plugin(std::make_shared<AppPlugin>(package, "com.quilmare.app"));
        m_plugins.register_plugin(m_channel);
    }

    // A fresh Dispatcher is built for each call over the shared registry, so plugins registered
    // inside a test are seen by the next call. The app command handler records every command it is
    // offered and handles only reset_webview_mic_permission, resolving it with JSON null. For
    // anything else it returns false, which the cases show as "Command X not found".
    Dispatcher make_dispatcher(const AccessAuthority& authority) {
        return Dispatcher(run_key, LocalOrigin(host_origin_url()), authority, m_plugins,
                          [this](Invocation& invocation) {
                              app_commands_run.push_back(invocation.command());
                              if (invocation.command() != "reset_webview_mic_permission")
                                  return false;
                              invocation.resolve(nullptr);
                              return true;
                          });
    }

    // Dispatches one call and returns the answers the responder received.
    std::vector<Answer> call(const std::string& origin, const std::string& window,
                             const std::string& command, const std::string& key = run_key,
                             const AccessAuthority* authority = nullptr) {
        // The callback and error ids 11 and 12 must come back unchanged in every AnsweredCall.
        BridgeRequest request;
        request.command = command;
        request.callback = 11;
        request.error = 12;
        request.url = parse_url(origin).value();
        request.invoke_key = key;
        // Cleared first so the vector holds only this call's answers; a plugin that answers later
        // appends here after call has returned.
        m_answers.clear();
        // The web view's label and window label are both set to the window name, so each case's
        // window decides which grant patterns match.
        make_dispatcher(authority ? *authority : m_authority)
            .dispatch(std::make_shared<FakeWebView>(window, window), std::move(request),
                      [this](BridgeResponse response, const AnsweredCall& answered) {
                          m_answers.push_back({std::move(response), answered});
                      });
        // Returns a copy taken when dispatch returns; answers sent later can be seen only through
        // m_answers.
        return m_answers;
    }

    // Every answer given so far for the last call, including later ones.
    std::vector<Answer> m_answers;

    AccessAuthority m_authority;
    PluginRegistry m_plugins;
    std::shared_ptr<RecordingPlugin> m_window;
    std::shared_ptr<RecordingPlugin> m_channel;
    // Every command offered to the app command handler, in order, across all the calls made in one
    // test.
    std::vector<std::string> app_commands_run;
};

struct Case {
    const char* what;
    std::string origin;
    std::string window;
    std::string command;
    // The answer: a success's JSON text, or a failure's text.
    bool success;
    std::string answer;
};

const Case cases[] = {
    {"granted plugin key, local main", "shell://localhost/", "main", "plugin:window|title", true,
     "\"window title\""},
    {"granted key, remote main", service_origin, "main", "plugin:window|title", false,
     "Command plugin:window|title not allowed by ACL"},
    {"granted key, local other window", "shell://localhost/", "settings", "plugin:window|title",
     false, "Command plugin:window|title not allowed by ACL"},
    {"window label differing in case", "shell://localhost/", "Main", "plugin:window|title", false,
     "Command plugin:window|title not allowed by ACL"},
    {"window label that only begins with main", "shell://localhost/", "main2",
     "plugin:window|title", false, "Command plugin:window|title not allowed by ACL"},
    {"key not granted, local main", "shell://localhost/", "main", "plugin:window|close", false,
     "Command plugin:window|close not allowed by ACL"},
    {"key differing in case", "shell://localhost/", "main", "plugin:window|Title", false,
     "Command plugin:window|Title not allowed by ACL"},
    {"exempt key, remote", service_origin, "main", "plugin:__SHELL_CHANNEL__|fetch", true,
     "\"__SHELL_CHANNEL__ fetch\""},
    {"exempt key, local other window", "shell://localhost/", "other",
     "plugin:__SHELL_CHANNEL__|fetch", true, "\"__SHELL_CHANNEL__ fetch\""},
    {"exempt key with more after it", service_origin, "main", "plugin:__SHELL_CHANNEL__|fetch|x",
     false, "Command plugin:__SHELL_CHANNEL__|fetch|x not allowed by ACL"},
    {"app command, local main", "shell://localhost/", "main", "reset_webview_mic_permission", true,
     "null"},
    {"app command, local window not main", "shell://localhost/", "settings",
     "reset_webview_mic_permission", true, "null"},
    {"app command, remote", service_origin, "main", "reset_webview_mic_permission", false,
     "Command reset_webview_mic_permission not allowed by ACL"},
    {"unknown app command, local", "shell://localhost/", "main", "no_such_command", false,
     "Command no_such_command not found"},
    {"prefix in the wrong case is an app command", "shell://localhost/", "main",
     "Plugin:window|title", false, "Command Plugin:window|title not found"},
    {"granted key of an absent plugin", "shell://localhost/", "main",
     "plugin:tray|set_icon_as_template", false, "plugin tray not found"},
    {"granted key the plugin does not know", "shell://localhost/", "main", "plugin:app|bundle_type",
     false, "Command bundle_type not found"},
    {"plugin key without a bar", "shell://localhost/", "main", "plugin:window", false,
     "Command plugin:window not allowed by ACL"},
    {"granted key with a second bar", "shell://localhost/", "main", "plugin:window|title|x", false,
     "Command plugin:window|title|x not allowed by ACL"},
    {"app plugin name", "shell://localhost/", "main", "plugin:app|name", true, "\"Quilmare\""},
    {"app plugin version", "shell://localhost/", "main", "plugin:app|version", true, "\"1.0.0\""},
    {"app plugin identifier", "shell://localhost/", "main", "plugin:app|identifier", true,
     "\"com.quilmare.app\""},
    {"app plugin from a remote page", service_origin, "main", "plugin:app|name", false,
     "Command plugin:app|name not allowed by ACL"},
    {"local origin on another port", "shell://localhost:8080/x", "main", "plugin:window|title",
     true, "\"window title\""},
    {"localhost over https is remote", "https://localhost/", "main", "plugin:window|title", false,
     "Command plugin:window|title not allowed by ACL"},
};

// Each case must get exactly one answer, which echoes the full command key and both ids; failures
// carry their text as a JSON string.
TEST_F(Dispatch, AnswersEveryCallOnceAsTheTableSays) {
    for (const auto& c : cases) {
        auto answers = call(c.origin, c.window, c.command);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        const Answer& a = answers.front();
        EXPECT_EQ(a.call.command_key, c.command) << c.what;
        EXPECT_EQ(a.call.callback, 11u) << c.what;
        EXPECT_EQ(a.call.error, 12u) << c.what;
        if (c.success) {
            ASSERT_EQ(a.response.kind(), BridgeResponse::Kind::JsonText) << c.what;
            EXPECT_EQ(a.response.json_text(), c.answer) << c.what;
        } else {
            ASSERT_EQ(a.response.kind(), BridgeResponse::Kind::Failure) << c.what;
            EXPECT_EQ(a.response.error(), nlohmann::json(c.answer)) << c.what;
        }
    }
}

// Refusal happens before routing, so neither the app command handler nor the window plugin records
// anything.
TEST_F(Dispatch, RefusedCallsReachNoHandler) {
    call(service_origin, "main", "reset_webview_mic_permission");
    call(service_origin, "main", "plugin:window|title");
    call("shell://localhost/", "main", "plugin:window|close");
    EXPECT_TRUE(app_commands_run.empty());
    EXPECT_TRUE(m_window->received.empty());
}

// A plugin receives only the part after the bar, together with the grants that matched.
TEST_F(Dispatch, PluginsGetTheCommandNameAndTheGrants) {
    call("shell://localhost/", "main", "plugin:window|title");
    EXPECT_EQ(m_window->received, std::vector<std::string>{"title"});
    EXPECT_EQ(m_window->grants_seen, 1u);

    // The exempt key passes without any grant.
    call(service_origin, "main", "plugin:__SHELL_CHANNEL__|fetch");
    EXPECT_EQ(m_channel->received, std::vector<std::string>{"fetch"});
    EXPECT_EQ(m_channel->grants_seen, 0u);
}

// Without the exact lowercase plugin: prefix, the whole key goes to the app command handler, even
// from a window other than main.
TEST_F(Dispatch, AppCommandsGetTheFullKey) {
    call("shell://localhost/", "settings", "Plugin:window|title");
    EXPECT_EQ(app_commands_run, std::vector<std::string>{"Plugin:window|title"});
}

// With gate_app_commands set, app commands need a table entry just as plugin keys do, even from
// local content in main. open_mic_settings passes the check, but the handler declines it, so the
// answer is not found and the handler's record shows it was offered.
TEST_F(Dispatch, GatedAppCommandsNeedAGrantAlsoLocally) {
    manifest::AccessTable table = small_table();
    table.gate_app_commands = true;
    table.allowed["open_mic_settings"].push_back(main_window_grant());
    AccessAuthority gated(std::move(table));

    auto refused =
        call("shell://localhost/", "main", "reset_webview_mic_permission", run_key, &gated);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].response.error(),
              "Command reset_webview_mic_permission not allowed by ACL");

    auto granted = call("shell://localhost/", "main", "open_mic_settings", run_key, &gated);
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0].response.error(), "Command open_mic_settings not found");
    EXPECT_EQ(app_commands_run, std::vector<std::string>{"open_mic_settings"});
}

// A wrong key is dropped for every kind of command, including the exempt channel key and an
// ungranted key. There is no answer, no handler runs, and exactly one stderr line is written,
// containing neither the wrong key nor the expected one.
TEST_F(Dispatch, WrongInvokeKeyGetsNoAnswerAndLogsOneLineWithoutKeys) {
    const std::string wrong_key = "wrongwrongwrongwrong";
    for (const char* command : {"plugin:window|title", "plugin:__SHELL_CHANNEL__|fetch",
                                "reset_webview_mic_permission", "plugin:window|close"}) {
        ::testing::internal::CaptureStderr();
        auto answers = call("shell://localhost/", "main", command, wrong_key);
        std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(answers.empty()) << command;
        EXPECT_FALSE(logged.empty()) << command;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_TRUE(logged.ends_with("\n")) << logged;
        EXPECT_EQ(logged.find(wrong_key), std::string::npos) << logged;
        EXPECT_EQ(logged.find(run_key), std::string::npos) << logged;
    }
    EXPECT_TRUE(m_window->received.empty());
    EXPECT_TRUE(m_channel->received.empty());
    EXPECT_TRUE(app_commands_run.empty());

    // A missing key (empty text) is as wrong as any other.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(call("shell://localhost/", "main", "plugin:window|title", "").empty());
    ::testing::internal::GetCapturedStderr();
}

class ThrowingPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "window"; }
    bool handle(Invocation&) override { throw std::runtime_error("boom"); }
};

// An exception escaping handle turns into one failure answer whose error is the exception's
// message.
TEST_F(Dispatch, ACommandThatThrowsFailsTheCall) {
    // A second plugin named window is registered after the recorder; the call reaching it shows
    // that the later registration is the one used.
    m_plugins.register_plugin(std::make_shared<ThrowingPlugin>());
    auto answers = call("shell://localhost/", "main", "plugin:window|title");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].response.error(), "boom");
}

// A plugin that keeps the call and answers it later, as an asynchronous command does.
class DeferringPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "window"; }
    // Moving the Invocation out keeps the call open after handle returns true, and nothing is sent
    // until the kept invocation is answered.
    bool handle(Invocation& invocation) override {
        kept.emplace(std::move(invocation));
        return true;
    }
    std::optional<Invocation> kept;
};

// resolve returns true only for the first answer. The reject after it returns false and sends
// nothing, so one answer arrives, after call has returned, still carrying the full key.
TEST_F(Dispatch, ALaterAnswerGoesOutOnceAndAfterDispatchReturns) {
    auto deferring = std::make_shared<DeferringPlugin>();
    m_plugins.register_plugin(deferring);
    auto answers = call("shell://localhost/", "main", "plugin:window|title");
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(deferring->kept.has_value());
    EXPECT_EQ(deferring->kept->command(), "title");
    // The kept invocation still holds the web view the request came from.
    EXPECT_EQ(deferring->kept->webview()->label(), "main");

    EXPECT_TRUE(deferring->kept->resolve("late"));
    EXPECT_FALSE(deferring->kept->reject("too late"));
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].response.json_text(), "\"late\"");
    EXPECT_EQ(m_answers[0].call.command_key, "plugin:window|title");
}

} // namespace
