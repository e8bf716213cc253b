#pragma once

#include "host/bridge/web_view_handle.h"
#include "host/channels/channel_data_queue.h"

#include <cstdint>

namespace quilmare::host {

// Sends one message on the channel bound to page callback `callback`: the
// callback receives the payload as it is, written into the script when it is
// small and fetched from `queue` otherwise. Main thread only, like every
// script evaluation.
void send_on_callback_channel(WebViewHandle& webview, ChannelDataQueue& queue,
                              std::uint32_t callback, ChannelPayload payload);

} // namespace quilmare::host
