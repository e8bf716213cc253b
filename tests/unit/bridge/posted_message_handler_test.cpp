/*
 * Tests the handler that takes text posted by a web page, parses it into a bridge request, hands
 * it to a dispatch callback, and later turns the responder's answer into a script run in the same
 * web view. The fixture's dispatch records each request and keeps its responder, so a test answers
 * by calling answer(), possibly from another thread. The shared queue shows whether a large answer
 * was parked for the page to fetch instead of being written into the script.
 */
#include "host/bridge/posted_message_handler.h"
#include "unit/dispatch/fake_web_view.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

using namespace quilmare::host;
using nlohmann::json;
using quilmare::host::testing::FakeWebView;

namespace {

// A complete posted message with callback id 11 and error id 12; `options` defaults to null, which
// the parser treats as no options.
json message(json options = nullptr) {
    return {{"cmd", "plugin:app|name"},  {"callback", 11},     {"error", 12},
            {"payload", json::object()}, {"options", options}, {"__SHELL_INVOKE_KEY__", "key"}};
}

// Records what reaches dispatch and keeps the responder so that a test can
// answer later, as a command on a worker thread would.
class PostedMessageHandlerTest : public ::testing::Test {
  protected:
    // With the empty runner most tests pass, the answer reaches the web view while answer() runs;
    // the last test passes a queueing runner instead.
    PostedMessageHandler handler_with(MainThreadRunner runner) {
        return PostedMessageHandler(
            [this](std::shared_ptr<WebViewHandle>, BridgeRequest request, Responder responder) {
                dispatched.push_back(std::move(request));
                responders.push_back(std::move(responder));
            },
            queue, std::move(runner));
    }
    void answer(BridgeResponse response, std::string command = "plugin:app|name") {
        ASSERT_EQ(responders.size(), 1u);
        // The AnsweredCall repeats the ids from message(), 11 and 12, so the delivered scripts
        // name callback 11.
        responders[0](std::move(response), AnsweredCall{std::move(command), 11, 12});
    }

    std::shared_ptr<FakeWebView> webview =
        std::make_shared<FakeWebView>("main", "main", "https://app.quilmare.eu/");
    std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();
    std::vector<BridgeRequest> dispatched;
    std::vector<Responder> responders;
};

TEST_F(PostedMessageHandlerTest, AMessageThatDoesNotParseIsLoggedAndNotDispatched) {
    auto handler = handler_with({});
    json posted = message();
    posted.erase("callback");
    handler.handle(webview, posted.dump());
    EXPECT_TRUE(dispatched.empty());
    ASSERT_EQ(webview->scripts.size(), 1u);
    // A message that fails to parse is reported to the page's console instead of being dispatched.
    EXPECT_EQ(webview->scripts[0], "console.error(\"missing field `callback`\")");
}

TEST_F(PostedMessageHandlerTest, AMessageFromADocumentWithoutAURLIsDropped) {
    auto handler = handler_with({});
    // An empty URL: the message parses, but no request can be built, and nothing is written back
    // either.
    auto lost = std::make_shared<FakeWebView>("main", "main", "");
    handler.handle(lost, message().dump());
    EXPECT_TRUE(dispatched.empty());
    EXPECT_TRUE(lost->scripts.empty());
}

TEST_F(PostedMessageHandlerTest, DispatchesAndDeliversTheAnswerByScript) {
    auto handler = handler_with({});
    handler.handle(webview, message().dump());
    ASSERT_EQ(dispatched.size(), 1u);
    // Options are null in message(), so no headers reach dispatch.
    EXPECT_TRUE(dispatched[0].headers.empty());
    EXPECT_EQ(dispatched[0].url.text, "https://app.quilmare.eu/");
    answer(BridgeResponse::success_json_text("\"Quilmare\""));
    ASSERT_EQ(webview->scripts.size(), 1u);
    EXPECT_EQ(webview->scripts[0], "window.__SHELL_INTERNALS__.runCallback(11, \"Quilmare\")");
}

TEST_F(PostedMessageHandlerTest, ABlockedSchemeKeepsLargeAnswersOutOfTheQueue) {
    // About 20000 bytes, well above the 8192 bytes the callback channel writes inline, so an open
    // scheme parks it.
    std::string big = R"({"pad":")" + std::string(20000, 'x') + R"("})";
    for (bool blocked : {false, true}) {
        webview->scripts.clear();
        dispatched.clear();
        responders.clear();
        auto handler = handler_with({});
        // customProtocolIpcBlocked means the page cannot fetch over the custom scheme, so the
        // answer must be inlined however large.
        handler.handle(webview, message({{"customProtocolIpcBlocked", blocked}}).dump());
        answer(BridgeResponse::success_json_text(big));
        ASSERT_EQ(webview->scripts.size(), 1u);
        if (blocked) {
            EXPECT_EQ(webview->scripts[0],
                      "window.__SHELL_INTERNALS__.runCallback(11, JSON.parse('" + big + "'))");
        } else {
            EXPECT_TRUE(webview->scripts[0].starts_with(
                "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch'"));
        }
    }
    // Only the unblocked round parked its answer; the blocked round added nothing to the queue.
    EXPECT_EQ(queue->size(), 1u);
}

TEST_F(PostedMessageHandlerTest, TheFetchAnswerIsNeverParkedAgain) {
    auto handler = handler_with({});
    json posted = message();
    posted["cmd"] = "plugin:__SHELL_CHANNEL__|fetch";
    handler.handle(webview, posted.dump());
    // 6000 bytes exceed the 1024-byte inline limit for bytes, yet an answer to the fetch command
    // itself is inlined, since parking it would need yet another fetch.
    answer(BridgeResponse::success_bytes(RawBytes(6000, 1)), "plugin:__SHELL_CHANNEL__|fetch");
    ASSERT_EQ(webview->scripts.size(), 1u);
    EXPECT_TRUE(webview->scripts[0].starts_with(
        "window.__SHELL_INTERNALS__.runCallback(11, JSON.parse('[1,1,"));
    EXPECT_EQ(queue->size(), 0u);
}

TEST_F(PostedMessageHandlerTest, AnswersFromOtherThreadsAreDeliveredByTheMainThreadRunner) {
    std::vector<std::function<void()>> queued;
    std::mutex mutex;
    auto handler = handler_with([&](std::function<void()> task) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(task));
    });
    handler.handle(webview, message().dump());
    std::thread worker([&] { answer(BridgeResponse::success_json_text("1")); });
    worker.join();
    // The answer given on the worker has produced no script yet: delivery waits in the runner's
    // queue.
    EXPECT_TRUE(webview->scripts.empty());
    ASSERT_EQ(queued.size(), 1u);
    // Running the queued task on this thread writes the script.
    queued[0]();
    ASSERT_EQ(webview->scripts.size(), 1u);
    EXPECT_EQ(webview->scripts[0], "window.__SHELL_INTERNALS__.runCallback(11, 1)");
}

} // namespace
