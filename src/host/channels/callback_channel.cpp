/*
 * Delivers one callback channel message by evaluating, in the web view, the script that
 * channel_message_script builds.
 */
#include "host/channels/callback_channel.h"

#include "host/channels/channel_scripts.h"

namespace quilmare::host {

void send_on_callback_channel(WebViewHandle& webview, ChannelDataQueue& queue,
                              std::uint32_t callback, ChannelPayload payload) {
    // With no index, the callback receives the payload unwrapped.
    webview.evaluate_script(
        channel_message_script(callback, std::move(payload), std::nullopt, queue));
}

} // namespace quilmare::host
