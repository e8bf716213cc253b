#include "host/bridge/answer_delivery.h"

#include "host/bridge/json_validity.h"
#include "host/channels/callback_channel.h"
#include "host/channels/channel_scripts.h"
#include "host/dispatch/command_key.h"

#include <nlohmann/json.hpp>

namespace quilmare::host {

ChannelUse channel_use_for(std::string_view command_key, bool custom_protocol_ipc_blocked) {
    if (custom_protocol_ipc_blocked || command_key == channel_fetch_command_key)
        return ChannelUse::NotAllowed;
    return ChannelUse::Allowed;
}

void deliver_answer(BridgeResponse response, CallbackPair callbacks, ChannelUse channel,
                    WebViewHandle& webview, ChannelDataQueue& queue) {
    switch (response.kind()) {
    case BridgeResponse::Kind::Failure:
        webview.evaluate_script(page_callback_script({callbacks.error, callbacks.error},
                                                     to_json_text(response.error())));
        return;

    case BridgeResponse::Kind::JsonText: {
        const std::string& text = response.json_text();
        bool structured = text.starts_with('{') || text.starts_with('[');
        // A channel writes the text into its script or hands it to the page
        // as JSON, so it must be checked first like any other answer; when it
        // is faulty, the callback script reports it to the error callback.
        if (channel == ChannelUse::Allowed && structured && !json_text_problem(text)) {
            send_on_callback_channel(webview, queue, callbacks.callback,
                                     JsonText{std::move(response).take_json_text()});
            return;
        }
        webview.evaluate_script(page_callback_script(callbacks, text));
        return;
    }

    case BridgeResponse::Kind::Bytes:
        if (channel == ChannelUse::Allowed) {
            send_on_callback_channel(webview, queue, callbacks.callback,
                                     std::move(response).take_bytes());
            return;
        }
        webview.evaluate_script(page_callback_script(callbacks, byte_array_json(response.bytes())));
        return;
    }
}

} // namespace quilmare::host
