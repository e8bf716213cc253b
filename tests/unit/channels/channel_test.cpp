/*
 * Tests how values reach a page. The callback channel writes small answers straight into a
 * runCallback script; larger ones are parked in a ChannelDataQueue, and the page gets a script
 * that fetches them back through the channel plugin. PageChannel wraps each message with a running
 * index and sends an end marker when destroyed. The channel plugin's fetch command hands out each
 * parked payload once, by the id in a header. Parsing of `__CHANNEL__:` identifiers is covered
 * both directly and as a command argument.
 */
#include "host/channels/callback_channel.h"
#include "host/channels/channel_scripts.h"
#include "host/channels/page_channel.h"
#include "host/dispatch/argument_reader.h"
#include "host/plugins/channel_plugin.h"
#include "unit/dispatch/fake_web_view.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;
using quilmare::host::testing::FakeWebView;

namespace {

// The script form of an inline delivery to page callback `id`.
std::string run(std::uint32_t id, const std::string& value) {
    return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}

// The script sent for a parked payload: it fetches by queue id in the Shell-Channel-Id header and
// passes the result, named `response`, to the expression `then`.
std::string fetch_script(std::uint32_t data_id, const std::string& then) {
    return "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: "
           "{ 'Shell-Channel-Id': '" +
           std::to_string(data_id) + "' } }).then((response) => " + then + ").catch(console.error)";
}

std::string json_of_size(std::size_t size) {
    // The wrapper `{"pad":"` plus `"}` is 10 bytes, so json_of_size(8191) yields exactly 8191
    // bytes; `size` must be at least 10.
    return R"({"pad":")" + std::string(size - 10, 'x') + R"("})";
}

std::string byte_array_of(std::size_t count) {
    // The expected JSON for `count` bytes of value 5; for example, 3 gives [5,5,5].
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",5" : "5");
    return text + "]";
}

class CallbackChannelTest : public ::testing::Test {
  protected:
    FakeWebView webview{"main", "main"};
    ChannelDataQueue queue;
};

TEST_F(CallbackChannelTest, JsonUpTo8191BytesIsWrittenIntoTheScript) {
    std::string text = json_of_size(8191);
    // 8191 bytes is the largest JSON still inlined, so the queue stays empty.
    send_on_callback_channel(webview, queue, 42, JsonText{text});
    ASSERT_EQ(webview.scripts.size(), 1u);
    EXPECT_EQ(webview.scripts[0], run(42, text));
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(CallbackChannelTest, JsonOf8192BytesIsParkedAndFetched) {
    std::string text = json_of_size(8192);
    send_on_callback_channel(webview, queue, 42, JsonText{text});
    send_on_callback_channel(webview, queue, 43, JsonText{text});
    ASSERT_EQ(webview.scripts.size(), 2u);
    // Queue ids start at 0 and rise with each park, so two parks take ids 0 and 1.
    EXPECT_EQ(webview.scripts[0], fetch_script(0, run(42, "response")));
    EXPECT_EQ(webview.scripts[1], fetch_script(1, run(43, "response")));
    // take returns the parked JSON text unchanged.
    EXPECT_EQ(queue.take(0), ChannelPayload(JsonText{text}));
}

TEST_F(CallbackChannelTest, BytesBelow1024AreWrittenAsAnArrayBuffer) {
    // Bytes have a lower limit: 1023 are inlined as an array turned into an ArrayBuffer, while
    // 1024 are parked.
    send_on_callback_channel(webview, queue, 42, RawBytes(1023, 5));
    ASSERT_EQ(webview.scripts.size(), 1u);
    EXPECT_EQ(webview.scripts[0], run(42, "new Uint8Array(" + byte_array_of(1023) + ").buffer"));

    send_on_callback_channel(webview, queue, 42, RawBytes(1024, 5));
    ASSERT_EQ(webview.scripts.size(), 2u);
    // The parked bytes take id 0 because nothing was parked before.
    EXPECT_EQ(webview.scripts[1], fetch_script(0, run(42, "response")));
    EXPECT_EQ(queue.take(0), ChannelPayload(RawBytes(1024, 5)));
}

TEST(ByteArrayJson, WritesEveryByteValue) {
    EXPECT_EQ(byte_array_json({}), "[]");
    // Each byte is written as a plain decimal, with no padding or spaces.
    EXPECT_EQ(byte_array_json({0, 7, 10, 42, 99, 100, 200, 255}), "[0,7,10,42,99,100,200,255]");
}

class PageChannelTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeWebView> webview = std::make_shared<FakeWebView>("main", "main");
    std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();
};

TEST_F(PageChannelTest, CountsMessagesAndEndsOnceWhenDropped) {
    {
        // Callback 9 receives every message and the end marker.
        PageChannel channel(webview, queue, PageChannelId{9});
        channel.send_json({{"n", 1}});
        channel.send(RawBytes{1, 2});
        // 9000 bytes of JSON exceed the inline limit, so this message is fetched, yet it still
        // carries its index.
        channel.send(JsonText{json_of_size(9000)});
        EXPECT_EQ(channel.messages_sent(), 3u);
    }
    // Three messages, plus the end marker written by the destructor.
    ASSERT_EQ(webview->scripts.size(), 4u);
    EXPECT_EQ(webview->scripts[0], run(9, R"({ message: {"n":1}, index: 0 })"));
    EXPECT_EQ(webview->scripts[1], run(9, "{ message: new Uint8Array([1,2]).buffer, index: 1 }"));
    EXPECT_EQ(webview->scripts[2], fetch_script(0, run(9, "{ message: response, index: 2 }")));
    // The end marker takes the next index after the last message.
    EXPECT_EQ(webview->scripts[3], run(9, "{ end: true, index: 3 }"));
}

TEST_F(PageChannelTest, AChannelWithoutMessagesOnlyEnds) {
    { PageChannel channel(webview, queue, PageChannelId{9}); }
    ASSERT_EQ(webview->scripts.size(), 1u);
    EXPECT_EQ(webview->scripts[0], run(9, "{ end: true, index: 0 }"));
}

TEST_F(PageChannelTest, SendsFromWorkerThreadsGoThroughTheMainThreadRunner) {
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
    MainThreadRunner runner = [&](std::function<void()> task) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(task));
    };
    // With a runner, the channel hands every script to the runner instead of writing it from the
    // calling thread.
    auto channel = std::make_shared<PageChannel>(webview, queue, PageChannelId{3}, runner);
    std::thread worker([channel = std::move(channel)]() mutable {
        channel->send_json(1);
        channel->send_json(2);
        // Dropping the last reference on the worker runs the destructor there, so the end marker
        // must also go through the runner.
        channel.reset();
    });
    worker.join();
    EXPECT_TRUE(webview->scripts.empty());
    // Two messages and the end marker.
    ASSERT_EQ(queued.size(), 3u);
    // The worker kept no reference: besides the test's, only the queued
    // scripts hold the web view, and they run on the main thread.
    EXPECT_EQ(webview.use_count(), 4);
    // Running the tasks in queue order gives the indices 0, 1 and 2.
    for (auto& task : queued)
        task();
    EXPECT_EQ(webview->scripts, (std::vector<std::string>{run(3, "{ message: 1, index: 0 }"),
                                                          run(3, "{ message: 2, index: 1 }"),
                                                          run(3, "{ end: true, index: 2 }")}));
}

TEST(PageChannelId, ParsesThePrefixAndA32BitNumber) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> id;
        const char* error;
    };
    // The number after the prefix may have a leading plus, must fill the rest of the text and must
    // fit in 32 bits; a wrong or differently cased prefix gives a different error than a bad
    // number.
    const Case cases[] = {
        {"__CHANNEL__:5", 5u, nullptr},
        {"__CHANNEL__:+5", 5u, nullptr},
        {"__CHANNEL__:4294967295", 4294967295u, nullptr},
        {"__CHANNEL__:4294967296", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:+", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:-1", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__: 5", std::nullopt, "invalid channel ID"},
        {"__CHANNEL__:5x", std::nullopt, "invalid channel ID"},
        {"channel:5", std::nullopt, "invalid channel string"},
        {"__channel__:5", std::nullopt, "invalid channel string"},
        {"", std::nullopt, "invalid channel string"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_page_channel_id(c.text);
        if (c.id) {
            ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
            EXPECT_EQ(parsed->callback, *c.id) << c.text;
        } else {
            ASSERT_FALSE(parsed.ok()) << c.text;
            EXPECT_EQ(parsed.error(), c.error) << c.text;
        }
    }
}

// Builds an invocation without a web view whose answerer stores the response into `answer`;
// `answer` is captured by reference, so it must outlive the call.
Invocation invocation_with(BridgeBody body, HeaderList headers, std::string command,
                           std::optional<BridgeResponse>& answer) {
    return Invocation(
        nullptr, std::move(command), std::move(body), std::move(headers), GrantList{},
        Answerer([&answer](BridgeResponse r, const AnsweredCall&) { answer = r; }, AnsweredCall{}));
}

TEST(PageChannelId, IsReadAsACommandArgumentByName) {
    std::optional<BridgeResponse> unused;
    auto call = invocation_with(
        BridgeBody::from_json({{"onEvent", "__CHANNEL__:77"}, {"bad", "channel:5"}, {"num", 5}}),
        {}, "watch", unused);
    // read_argument takes the named member of the body and parses it as a channel id.
    auto channel = read_argument<PageChannelId>(call, "onEvent");
    ASSERT_TRUE(channel.ok()) << channel.error();
    EXPECT_EQ(channel->callback, 77u);
    // Argument errors are wrapped with the argument name and the command name.
    EXPECT_EQ(read_argument<PageChannelId>(call, "bad").error(),
              "invalid args `bad` for command `watch`: invalid channel string");
    EXPECT_EQ(read_argument<PageChannelId>(call, "num").error(),
              "invalid args `num` for command `watch`: type must be string, but is number");
}

class FetchTest : public ::testing::Test {
  protected:
    BridgeResponse fetch(HeaderList headers) {
        std::optional<BridgeResponse> answer;
        auto call = invocation_with(BridgeBody(), std::move(headers), "fetch", answer);
        // handle returns true when the plugin owns the command, and fetch must answer before it
        // returns.
        EXPECT_TRUE(plugin.handle(call));
        EXPECT_TRUE(answer.has_value());
        // Falls back to a null failure, so a test that got no answer still has a value to compare.
        return answer.value_or(BridgeResponse::failure(nullptr));
    }

    std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();
    ChannelPlugin plugin{queue};
};

TEST_F(FetchTest, HandsOutAParkedPayloadOnce) {
    std::uint32_t json_id = queue->park(JsonText{R"({"big":true})"});
    std::uint32_t bytes_id = queue->park(RawBytes{1, 2, 3});

    // Header name case does not matter, and a leading plus is accepted in the id.
    EXPECT_EQ(fetch({{"Shell-Channel-Id", std::to_string(json_id)}}),
              BridgeResponse::success_json_text(R"({"big":true})"));
    EXPECT_EQ(fetch({{"shell-channel-id", "+" + std::to_string(bytes_id)}}),
              BridgeResponse::success_bytes({1, 2, 3}));
    // The first fetch removed the payload, so fetching the same id again fails.
    EXPECT_EQ(fetch({{"Shell-Channel-Id", std::to_string(json_id)}}),
              BridgeResponse::failure("data not found"));
    EXPECT_EQ(queue->size(), 0u);
}

TEST_F(FetchTest, NeedsADecimalIdentifierInTheHeader) {
    queue->park(JsonText{"1"});
    // Each case lacks a usable id: no header, another header, empty, not a number, negative, a
    // leading space, past 32 bits, or a digit outside ASCII.
    const HeaderList cases[] = {
        {},
        {{"Shell-Callback", "0"}},
        {{"Shell-Channel-Id", ""}},
        {{"Shell-Channel-Id", "abc"}},
        {{"Shell-Channel-Id", "-1"}},
        {{"Shell-Channel-Id", " 0"}},
        {{"Shell-Channel-Id", "4294967296"}},
        {{"Shell-Channel-Id", "\xd9\xa0"}}, // ARABIC-INDIC DIGIT ZERO
    };
    for (const auto& headers : cases)
        EXPECT_EQ(fetch(headers), BridgeResponse::failure("missing channel id header"));
    // Failed fetches leave the parked payload in place.
    EXPECT_EQ(queue->size(), 1u);
}

TEST_F(FetchTest, KnowsNoOtherCommand) {
    std::optional<BridgeResponse> answer;
    auto call = invocation_with(BridgeBody(), {}, "store", answer);
    // An unknown command returns false so dispatch can look elsewhere, and no answer is given.
    EXPECT_FALSE(plugin.handle(call));
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(plugin.name(), "__SHELL_CHANNEL__");
}

} // namespace
