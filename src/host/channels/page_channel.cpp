/*
 * Parses the page's channel string into a callback id and sends messages to that callback by
 * evaluating scripts in the web view. send takes the next index from an atomic counter and builds
 * the script with the shared data queue; the destructor sends the end script carrying that
 * counter. Both go through the main-thread runner when one was given.
 */
#include "host/channels/page_channel.h"

#include "host/bridge/bridge_response.h"
#include "host/bridge/decimal_id.h"
#include "host/channels/channel_scripts.h"

namespace quilmare::host {

Result<PageChannelId> parse_page_channel_id(std::string_view text) {
    if (!text.starts_with(page_channel_prefix))
        return make_error("invalid channel string");
    // For "__CHANNEL__:42" the rest is "42" and the channel's callback is 42.
    auto callback = parse_decimal_u32(text.substr(page_channel_prefix.size()));
    if (!callback)
        return make_error("invalid channel ID");
    return PageChannelId{*callback};
}

Result<PageChannelId> ArgumentDecoder<PageChannelId>::decode(const nlohmann::json& value) {
    auto text = ArgumentDecoder<std::string>::decode(value);
    if (!text)
        return make_error(text.error());
    return parse_page_channel_id(*text);
}

PageChannel::PageChannel(std::shared_ptr<WebViewHandle> webview,
                         std::shared_ptr<ChannelDataQueue> queue, PageChannelId id,
                         MainThreadRunner run_on_main)
    : m_webview(std::move(webview)), m_queue(std::move(queue)), m_id(id),
      m_run_on_main(std::move(run_on_main)) {}

PageChannel::~PageChannel() {
    // The counter now equals the number of sends, so a channel that sent three messages (indices 0
    // to 2) ends with index 3.
    std::string script =
        channel_end_script(m_id.callback, m_next_index.load(std::memory_order_acquire));
    if (!m_run_on_main) {
        m_webview->evaluate_script(std::move(script));
        return;
    }
    // The channel's own reference to the web view goes with its last script,
    // so that it is released on the main thread, where the glue's handle
    // lives, even when the channel is dropped on a worker thread.
    m_run_on_main([webview = std::move(m_webview), script = std::move(script)]() mutable {
        webview->evaluate_script(std::move(script));
    });
}

void PageChannel::send(ChannelPayload payload) {
    std::uint32_t index = m_next_index.fetch_add(1, std::memory_order_acq_rel);
    evaluate(channel_message_script(m_id.callback, std::move(payload), index, *m_queue));
}

void PageChannel::send_json(const nlohmann::json& value) {
    send(JsonText{to_json_text(value)});
}

void PageChannel::evaluate(std::string script) {
    if (!m_run_on_main) {
        m_webview->evaluate_script(std::move(script));
        return;
    }
    // The lambda copies the shared pointer, keeping the web view alive until the script has run
    // even if the channel is gone by then.
    m_run_on_main([webview = m_webview, script = std::move(script)]() mutable {
        webview->evaluate_script(std::move(script));
    });
}

} // namespace quilmare::host
