/*
 * Tests deliver_answer, which turns a bridge answer into one script run in a fake web view. When a
 * channel is allowed and the payload is large, it parks the payload in a ChannelDataQueue and runs
 * a fetch script instead. The fixture always passes callback 1 and error callback 2, so success
 * scripts call runCallback(1, …) and failures call runCallback(2, …). Each test gets a fresh
 * queue, which is why the first parked payload is expected under id 0.
 */
#include "host/bridge/answer_delivery.h"
#include "unit/dispatch/fake_web_view.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilmare::host;
using quilmare::host::testing::FakeWebView;

namespace {

std::string run(std::uint32_t id, const std::string& value) {
    return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}

// Gives the script expected for a parked payload. The page fetches it through the channel command
// with the queue id in a header, then hands the response to the success callback.
std::string fetch_of(std::uint32_t data_id, std::uint32_t callback) {
    return "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: "
           "{ 'Shell-Channel-Id': '" +
           std::to_string(data_id) +
           "' } }).then((response) => window.__SHELL_INTERNALS__.runCallback(" +
           std::to_string(callback) + ", response)).catch(console.error)";
}

// Builds {"pad":"xxx…"} of exactly `size` bytes. The frame without padding is 10 bytes, so `size`
// must be at least 10.
std::string object_of_size(std::size_t size) {
    return R"({"pad":")" + std::string(size - 10, 'x') + R"("})";
}

class AnswerDelivery : public ::testing::Test {
  protected:
    void deliver(BridgeResponse response, ChannelUse channel) {
        deliver_answer(std::move(response), {1, 2}, channel, webview, queue);
    }
    // Each delivery must run exactly one script. Returning an empty string avoids reading back()
    // from an empty list.
    std::string only_script() {
        EXPECT_EQ(webview.scripts.size(), 1u);
        return webview.scripts.empty() ? std::string() : webview.scripts.back();
    }

    FakeWebView webview{"main", "main"};
    ChannelDataQueue queue;
};

TEST_F(AnswerDelivery, FailuresGoToTheErrorCallbackWhateverTheChannel) {
    for (ChannelUse channel : {ChannelUse::Allowed, ChannelUse::NotAllowed}) {
        webview.scripts.clear();
        deliver(BridgeResponse::failure("Command x not allowed by ACL"), channel);
        EXPECT_EQ(only_script(), run(2, "\"Command x not allowed by ACL\""));
    }
    EXPECT_EQ(queue.size(), 0u);
}

// 20000 bytes is past the size written inline, so with a channel the object is queued under id 0
// and only the fetch script runs.
TEST_F(AnswerDelivery, LargeObjectsTravelThroughAChannelWhenOneMayCarryThem) {
    std::string text = object_of_size(20000);
    deliver(BridgeResponse::success_json_text(text), ChannelUse::Allowed);
    EXPECT_EQ(only_script(), fetch_of(0, 1));
    auto parked = queue.take(0);
    ASSERT_TRUE(parked.has_value());
    EXPECT_EQ(*parked, ChannelPayload(JsonText{text}));
}

// Without a channel, the same object falls back to the JSON.parse literal used for large objects.
TEST_F(AnswerDelivery, WithoutAChannelLargeObjectsUseJsonParse) {
    std::string text = object_of_size(20000);
    deliver(BridgeResponse::success_json_text(text), ChannelUse::NotAllowed);
    EXPECT_EQ(only_script(), run(1, "JSON.parse('" + text + "')"));
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(AnswerDelivery, SmallObjectsThroughAChannelAreWrittenIntoTheScript) {
    deliver(BridgeResponse::success_json_text(R"({"a":1})"), ChannelUse::Allowed);
    EXPECT_EQ(only_script(), run(1, R"({"a":1})"));
}

// Numbers, null and even a 9002-byte string stay inline through an allowed channel; only large
// objects and arrays are moved out.
TEST_F(AnswerDelivery, OtherJsonGoesToTheResultCallback) {
    std::string long_string = "\"" + std::string(9000, 'z') + "\"";
    for (std::string text : {std::string("42"), std::string("null"), long_string}) {
        webview.scripts.clear();
        deliver(BridgeResponse::success_json_text(text), ChannelUse::Allowed);
        EXPECT_EQ(only_script(), run(1, text));
    }
    EXPECT_EQ(queue.size(), 0u);
}

// Small byte arrays go inline: as an ArrayBuffer when a channel is allowed, and as a plain number
// array when it is not. 5000 bytes is queued instead.
TEST_F(AnswerDelivery, RawBytesGoThroughAChannelOrAsAnArrayOfByteValues) {
    deliver(BridgeResponse::success_bytes({0, 9, 10, 99, 100, 255}), ChannelUse::Allowed);
    EXPECT_EQ(only_script(), run(1, "new Uint8Array([0,9,10,99,100,255]).buffer"));

    webview.scripts.clear();
    deliver(BridgeResponse::success_bytes({0, 9, 10, 99, 100, 255}), ChannelUse::NotAllowed);
    EXPECT_EQ(only_script(), run(1, "[0,9,10,99,100,255]"));

    webview.scripts.clear();
    deliver(BridgeResponse::success_bytes(RawBytes(5000, 7)), ChannelUse::Allowed);
    EXPECT_EQ(only_script(), fetch_of(0, 1));
    EXPECT_EQ(queue.take(0), ChannelPayload(RawBytes(5000, 7)));
}

// A single extra brace makes the JSON invalid. It is reported through the error callback instead
// of being queued, so the queue stays empty.
TEST_F(AnswerDelivery, InvalidJsonReachesTheErrorCallbackInsteadOfAChannel) {
    std::string text = object_of_size(20000) + "}";
    deliver(BridgeResponse::success_json_text(text), ChannelUse::Allowed);
    EXPECT_TRUE(
        only_script().starts_with("window.__SHELL_INTERNALS__.runCallback(2, \"parse error"));
    EXPECT_EQ(queue.size(), 0u);
}

// Either a true second argument or the channel's own fetch command rules out a channel.
TEST(ChannelUseFor, TheFetchAndABlockedSchemeKeepAnswersOutOfChannels) {
    EXPECT_EQ(channel_use_for("plugin:app|name", false), ChannelUse::Allowed);
    EXPECT_EQ(channel_use_for("plugin:app|name", true), ChannelUse::NotAllowed);
    EXPECT_EQ(channel_use_for("plugin:__SHELL_CHANNEL__|fetch", false), ChannelUse::NotAllowed);
}

} // namespace
