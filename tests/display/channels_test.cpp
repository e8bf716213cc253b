/*
 * Drives the real application in a live web view to check how answers and events reach a page.
 * Large JSON arrives through a channel fetch unless the page reports the scheme blocked, and page
 * channels number their messages and finish with an end marker. Listeners run in registration
 * order and are dropped by a reload, a close-requested listener holds the window open, and a page
 * on the remote service origin may not listen at all. with_test_commands wraps the program's
 * handler with test-only commands, open_local loads the local page, and post_message and run_js
 * inject scripts and return their JSON results.
 */
#include <webkit2/webkit2.h>

#include "commands/app_commands.h"
#include "display_fixture.h"
#include "host/bridge/main_thread_runner.h"
#include "host/channels/channel_data_queue.h"
#include "host/channels/event_target.h"
#include "host/channels/page_channel.h"
#include "host/dispatch/argument_reader.h"
#include "host/dispatch/invocation.h"
#include "support/loopback_server.h"
#include "support/x11_windows.h"

using namespace quilmare;
using quilmare::testing::LoopbackServer;

namespace {

// A JSON object whose text is `size` bytes long.
nlohmann::json object_of_size(std::size_t size) {
    // Starting from an empty fill lets dump() measure the fixed overhead: `{"fill":""}` is 11
    // characters, so a request for 20000 adds 19989 'x' characters and the dumped text is exactly
    // 20000 bytes long.
    nlohmann::json value = {{"fill", ""}};
    value["fill"] = std::string(size - value.dump().size(), 'x');
    return value;
}

// Commands that only tests have: large answers, raw bytes and a stream on a
// page channel.
void with_test_commands(host::ApplicationBuilder& builder) {
    // The program's own handler stays the fallback, so every command other than the three below
    // keeps its normal behaviour.
    auto program = make_app_command_handler(manifest::program_identifier);
    // Each branch uses the comma operator to answer the invocation and return true in a single
    // statement.
    builder.set_command_handler([program](host::Invocation& invocation) {
        const std::string& command = invocation.command();
        if (command == "big_json")
            return invocation.answer(host::BridgeResponse::success_json(object_of_size(20000))), true;
        // The first test expects the page to see these bytes as the JSON number array [1, 2, 250].
        if (command == "raw_bytes")
            return invocation.answer(host::BridgeResponse::success_bytes({1, 2, 250})), true;
        if (command == "stream") {
            // The onEvent argument must be a channel string. A malformed one, such as the
            // 'channel:5' in the second test, is rejected with the reader's error before any
            // channel is made.
            auto id = host::read_argument<host::PageChannelId>(invocation, "onEvent");
            if (!id)
                return invocation.reject(id.error()), true;
            {
                // The block scopes the channel so that it is gone before the invocation resolves.
                // The second test expects m0, m1 and m2 at indexes 0 to 2, followed by an end
                // marker at index 3.
                host::PageChannel channel(invocation.webview(), std::make_shared<host::ChannelDataQueue>(), *id);
                for (int i = 0; i < 3; ++i)
                    channel.send_json("m" + std::to_string(i));
            }
            // The test waits for the end marker rather than for this resolve before it reads the
            // messages.
            return invocation.resolve(nullptr), true;
        }
        return program(invocation);
    });
}

// Minimal page for the loopback service origin; only its loading matters.
LoopbackServer::Response service_page(const LoopbackServer::Request&) {
    LoopbackServer::Response r;
    r.body = "<!doctype html><title>Service</title>";
    return r;
}

class ChannelsTest : public quilmare::testing::DisplayTest {
  protected:
    // The context's service URL names the loopback server, while the main window is pointed at the
    // shell's local index.html. The test records a failure if the main web view is missing or
    // never loads that address.
    host::WebViewHost& open_local() {
        m_server = std::make_unique<LoopbackServer>(service_page);
        auto context = manifest::build_context(m_server->url("/"));
        context.config.app.windows[0].url = manifest::classify_window_address("index.html");
        auto& app = start(std::move(context), with_test_commands);
        auto* web_view = app.find_web_view("main");
        EXPECT_NE(web_view, nullptr);
        EXPECT_TRUE(wait_for_load(*web_view, "shell://localhost/index.html"));
        return *web_view;
    }

    // Posts a call straight to the message handler, as the page side does once
    // the scheme has failed, and records the channel fetches the page makes.
    nlohmann::json post_message(host::WebViewHost& page, const std::string& command, bool blocked) {
        // The script swaps window.fetch for a recorder before posting and restores it once the
        // promise settles, so the returned fetches list only what this call caused. The command
        // name and the invoke key pass through a JSON dump, which puts them into the script as
        // quoted string literals. The callback and error ids come from transformCallback, so the
        // host's reply lands in resolve or reject.
        std::string script =
            "const fetches = []; const original = window.fetch;"
            " window.fetch = (url, init) => { fetches.push(String(url)); return original(url, init); };"
            " const I = window.__SHELL_INTERNALS__;"
            " const value = await new Promise((resolve, reject) => {"
            "   const callback = I.transformCallback(resolve, true);"
            "   const error = I.transformCallback(reject, true);"
            "   window.ipc.postMessage(JSON.stringify({cmd: " + nlohmann::json(command).dump() +
            ", callback, error, payload: {}, options: {customProtocolIpcBlocked: " + (blocked ? "true" : "false") +
            "}, __SHELL_INVOKE_KEY__: " + nlohmann::json(app().builder().invoke_key()).dump() + "})); });"
            " window.fetch = original;"
            " return {value, fetches};";
        auto result = run_js(page, script);
        EXPECT_TRUE(result.ok()) << result.error();
        // On failure a null JSON value comes back, so the calling test continues to its checks,
        // which then fail.
        return result.ok() ? nlohmann::json::parse(result.value()) : nlohmann::json();
    }

    // Kept as a member so the server stays up until TearDown has stopped the application that
    // loads from it.
    std::unique_ptr<LoopbackServer> m_server;
};

// Expects the outcome shape returned by post_message. It is true as soon as any recorded URL
// contains the channel path marker.
bool fetched_channel_data(const nlohmann::json& outcome) {
    for (const auto& url : outcome["fetches"])
        if (url.get<std::string>().find("__SHELL_CHANNEL__") != std::string::npos)
            return true;
    return false;
}

} // namespace

// The same 20000-byte answer arrives either way: with the scheme usable, the page fetches it from
// a channel URL; with customProtocolIpcBlocked set, it comes inline and no channel fetch happens.
TEST_F(ChannelsTest, LargeAnswersOverTheMessageHandlerComeThroughAChannelUnlessTheSchemeIsBlocked) {
    auto& page = open_local();
    const auto expected = object_of_size(20000);

    auto through_channel = post_message(page, "big_json", false);
    EXPECT_EQ(through_channel["value"], expected);
    EXPECT_TRUE(fetched_channel_data(through_channel)) << through_channel["fetches"].dump();

    auto in_script = post_message(page, "big_json", true);
    EXPECT_EQ(in_script["value"], expected);
    EXPECT_FALSE(fetched_channel_data(in_script)) << in_script["fetches"].dump();

    auto bytes = post_message(page, "raw_bytes", true);
    EXPECT_EQ(bytes["value"], (nlohmann::json{1, 2, 250}));
}

TEST_F(ChannelsTest, APageChannelNumbersItsMessagesAndEnds) {
    auto& page = open_local();
    // The prefix '__CHANNEL__:' plus the callback id forms the channel string the stream command
    // reads. The end message resolves `done`, so the script returns only after all four messages
    // have arrived.
    auto result = run_js(page, "const I = window.__SHELL_INTERNALS__; const messages = [];"
                               " let ended; const done = new Promise((r) => { ended = r; });"
                               " const id = I.transformCallback((m) => { messages.push(m); if (m.end) ended(); });"
                               " await I.invoke('stream', {onEvent: '__CHANNEL__:' + id});"
                               " await done; return messages;");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(nlohmann::json::parse(result.value()),
              nlohmann::json::parse(R"([{"message":"m0","index":0},{"message":"m1","index":1},)"
                                    R"({"message":"m2","index":2},{"end":true,"index":3}])"));

    // 'channel:5' lacks the expected form, so reading the argument fails, and the rejection names
    // both the argument and the command.
    auto refused = run_js(page, "try { await __SHELL_INTERNALS__.invoke('stream', {onEvent: 'channel:5'}); }"
                                " catch (e) { return e; }");
    EXPECT_EQ(refused.value(), "\"invalid args `onEvent` for command `stream`: invalid channel string\"");
}

TEST_F(ChannelsTest, ListenersOfAPageAreCalledInOrderAndForgottenByAReload) {
    auto& page = open_local();
    // Two listeners for the same event are registered one after the other; each records its name,
    // the payload and the event id it received.
    auto listened = run_js(page, "const I = window.__SHELL_INTERNALS__; window.calls = [];"
                                 " for (const name of ['first', 'second']) {"
                                 "   const handler = I.transformCallback((e) => calls.push([name, e.payload, e.id]));"
                                 "   await I.invoke('plugin:event|listen', {event: 'news/today', target: {kind: 'Any'}, handler});"
                                 " } return 'ok';");
    ASSERT_TRUE(listened.ok()) << listened.error();
    ASSERT_TRUE(app().emit("news/today", {{"n", 1}}, host::EventTarget::any()).ok());
    auto calls = run_js(page, "return window.calls;");
    // Calls follow registration order, and the ids 0 and 1 show that each listener has its own id.
    EXPECT_EQ(nlohmann::json::parse(calls.value()),
              nlohmann::json::parse(R"([["first",{"n":1},0],["second",{"n":1},1]])"));

    // A space is outside the allowed characters, so the listen command is refused while its
    // arguments are read.
    auto bad_name = run_js(page, "try { await __SHELL_INTERNALS__.invoke('plugin:event|listen',"
                                 " {event: 'two words', target: {kind: 'Any'}, handler: 1}); } catch (e) { return e; }");
    EXPECT_EQ(bad_name.value(), "\"invalid args `event` for command `listen`: Event name must include only "
                                "alphanumeric characters, `-`, `/`, `:` and `_`.\"");

    webkit_web_view_reload(page.web_view());
    // Waiting for loading to start first stops wait_for_load from passing at once on the old page,
    // which has the same URI and has already loaded.
    ASSERT_TRUE(wait_until([&] { return webkit_web_view_is_loading(page.web_view()); }));
    ASSERT_TRUE(wait_for_load(page, "shell://localhost/index.html"));
    // A warning logged while delivering to a forgotten listener would be collected in
    // window.warnings.
    ASSERT_TRUE(run_js(page, "window.warnings = []; const w = console.warn;"
                             " console.warn = (...a) => { warnings.push(a.join(' ')); w(...a); }; return 1;")
                    .ok());
    ASSERT_TRUE(app().emit("news/today", {{"n", 2}}, host::EventTarget::any()).ok());
    // After the reload window.calls is undefined and no warning was logged, so the second emit
    // reached none of the old handlers.
    EXPECT_EQ(run_js(page, "return [typeof window.calls, window.warnings.length];").value(), "[\"undefined\",0]");
}

TEST_F(ChannelsTest, APageListeningForCloseRequestsKeepsTheWindowOpen) {
    auto& page = open_local();
    // The listen call returns the listener's event id, which the unlisten call below splices in as
    // JSON text.
    auto listened = run_js(page, "const I = window.__SHELL_INTERNALS__; window.closeRequests = 0;"
                                 " const handler = I.transformCallback(() => { closeRequests++; });"
                                 " return await I.invoke('plugin:event|listen', {event: 'shell://close-requested',"
                                 " target: {kind: 'Window', label: 'main'}, handler});");
    ASSERT_TRUE(listened.ok()) << listened.error();

    // The close request goes through the X server, as a window manager would send it.
    quilmare::testing::X11Windows x11;
    auto window = x11.wait_for_window("Quilmare", std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value());
    x11.request_close(*window);
    // The counter reaching 1 shows the page was told of the request; has_windows afterwards shows
    // the window stayed open.
    ASSERT_TRUE(wait_until([&] { return run_js(page, "return closeRequests;").value() == "1"; }));
    EXPECT_TRUE(app().has_windows());

    // Once the page stops listening the next request closes the window.
    ASSERT_TRUE(run_js(page, "return await __SHELL_INTERNALS__.invoke('plugin:event|unlisten',"
                             " {event: 'shell://close-requested', eventId: " + listened.value() + "});")
                    .ok());
    x11.request_close(*window);
    EXPECT_TRUE(wait_until([&] { return !app().has_windows(); }));
}

// Without a local window URL, the main window loads the service origin itself, and the ACL refuses
// the listen command there.
TEST_F(ChannelsTest, TheRemoteServiceCannotListen) {
    LoopbackServer server(service_page);
    auto& app = start(manifest::build_context(server.url("/")), with_test_commands);
    auto* page = app.find_web_view("main");
    ASSERT_TRUE(wait_for_load(*page, server.url("/")));
    auto refused = run_js(*page, "try { await __SHELL_INTERNALS__.invoke('plugin:event|listen',"
                                 " {event: 'shell://close-requested', target: {kind: 'Any'}, handler: 1}); }"
                                 " catch (e) { return e; }");
    EXPECT_EQ(refused.value(), "\"Command plugin:event|listen not allowed by ACL\"");
}
