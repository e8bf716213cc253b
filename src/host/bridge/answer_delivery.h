#pragma once

#include "host/bridge/bridge_response.h"
#include "host/bridge/callback_script.h"
#include "host/bridge/web_view_handle.h"
#include "host/channels/channel_data_queue.h"

#include <string_view>

namespace quilmare::host {

// Whether an answer may travel through a channel, that is be parked for the
// page to fetch when it is large.
enum class ChannelUse { Allowed, NotAllowed };

// A channel needs the page to fetch over the `ipc` scheme, so it is not used
// for a page that has given up on the scheme, nor for the answer of the fetch
// itself, which would otherwise be parked again for ever.
ChannelUse channel_use_for(std::string_view command_key, bool custom_protocol_ipc_blocked);

// Delivers the answer of a call that came through the message handler, by
// evaluating scripts in `webview`: a failure goes to the error callback; a
// JSON object or array and raw bytes go through a channel on the result
// callback when one may carry them; other JSON goes to the result callback, and
// raw bytes that no channel may carry go there as an array of byte values.
// A success whose text is not valid JSON reaches the error callback with the
// JSON reader's complaint instead. Main thread only.
void deliver_answer(BridgeResponse response, CallbackPair callbacks, ChannelUse channel,
                    WebViewHandle& webview, ChannelDataQueue& queue);

} // namespace quilmare::host
