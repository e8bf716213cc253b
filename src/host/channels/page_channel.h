#pragma once

#include "host/bridge/main_thread_runner.h"
#include "host/bridge/web_view_handle.h"
#include "host/channels/channel_data_queue.h"
#include "host/dispatch/argument_reader.h"
#include "platform/result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quilmare::host {

// A channel as a page passes it to a command: the text "__CHANNEL__:" and the
// page callback that receives the messages.
struct PageChannelId {
    std::uint32_t callback = 0;
    bool operator==(const PageChannelId&) const = default;
};

inline constexpr std::string_view page_channel_prefix = "__CHANNEL__:";

// Reads "__CHANNEL__:<decimal>": "invalid channel string" without the prefix,
// "invalid channel ID" when the rest is not a decimal number (an optional "+"
// allowed) that fits in 32 bits without sign.
Result<PageChannelId> parse_page_channel_id(std::string_view text);

// Lets a command read a channel argument by name with read_argument.
template <> struct ArgumentDecoder<PageChannelId> {
    static Result<PageChannelId> decode(const nlohmann::json& value);
};

// A page channel bound to the web view that passed it. Every message is
// delivered as { message, index }, the index counting from 0; dropping the
// channel tells the page that no more will come, with { end: true, index }
// holding the number of messages sent. A command keeps the channel (in a
// shared_ptr when it hands it to other threads) for as long as it sends on it.
//
// Sending and dropping are safe from any thread: the index is an atomic
// counter and the payload is parked at once, while the script and, on drop, the
// channel's reference to the web view go through `run_on_main`. A channel
// without a runner evaluates at once and so belongs to the main thread,
// destructor included.
class PageChannel {
  public:
    PageChannel(std::shared_ptr<WebViewHandle> webview, std::shared_ptr<ChannelDataQueue> queue,
                PageChannelId id, MainThreadRunner run_on_main = {});
    ~PageChannel();

    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    void send(ChannelPayload payload);
    void send_json(const nlohmann::json& value);

    PageChannelId id() const { return m_id; }
    std::uint32_t messages_sent() const { return m_next_index.load(std::memory_order_acquire); }

  private:
    void evaluate(std::string script);

    std::shared_ptr<WebViewHandle> m_webview;
    std::shared_ptr<ChannelDataQueue> m_queue;
    PageChannelId m_id;
    MainThreadRunner m_run_on_main;
    std::atomic<std::uint32_t> m_next_index{0};
};

} // namespace quilmare::host
