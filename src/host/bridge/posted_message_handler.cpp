/*
 * Turns one text posted by a page into a dispatched bridge call and sends the answer back to that
 * page. handle parses the text, builds a request from the web view's current URI, and gives
 * dispatch a responder. The responder captures the web view, the shared channel data queue and the
 * blocked flag. When called, it builds a delivery that goes through the main-thread runner if one
 * is set.
 */
#include "host/bridge/posted_message_handler.h"

#include "host/bridge/answer_delivery.h"
#include "host/bridge/posted_message.h"

namespace quilmare::host {

PostedMessageHandler::PostedMessageHandler(DispatchFunction dispatch,
                                           std::shared_ptr<ChannelDataQueue> queue,
                                           MainThreadRunner run_on_main)
    : m_dispatch(std::move(dispatch)), m_queue(std::move(queue)),
      m_run_on_main(std::move(run_on_main)) {}

void PostedMessageHandler::handle(const std::shared_ptr<WebViewHandle>& webview,
                                  std::string_view text) const {
    auto message = parse_posted_message(text);
    if (!message) {
        // A parse failure reaches the page only as a console.error script. Nothing is dispatched
        // for it.
        webview->evaluate_script(console_error_script(message.error()));
        return;
    }
    // The flag is read before the message is moved into the request, since the moved-from message
    // can no longer be relied on.
    bool blocked = message->custom_protocol_ipc_blocked;
    auto request = posted_message_request(std::move(*message), webview->current_uri());
    // A URI that is not a URL ends the call with no script and no dispatch.
    if (!request)
        return;

    // The responder hands its web view on to the delivery, so the last
    // reference goes away on the main thread, where the glue's handle lives.
    Responder responder = [webview, queue = m_queue, run_on_main = m_run_on_main,
                           blocked](BridgeResponse response, const AnsweredCall& call) mutable {
        // The callback pair and the channel choice are copied out of `call` now, because the
        // delivery may run later and cannot keep a reference.
        auto deliver = [webview = std::move(webview), queue = std::move(queue),
                        response = std::move(response),
                        callbacks = CallbackPair{call.callback, call.error},
                        channel = channel_use_for(call.command_key, blocked)]() mutable {
            deliver_answer(std::move(response), callbacks, channel, *webview, *queue);
        };
        // Without a runner, the delivery runs on whatever thread gave the answer.
        if (run_on_main)
            run_on_main(std::move(deliver));
        else
            deliver();
    };
    m_dispatch(webview, std::move(*request), std::move(responder));
}

} // namespace quilmare::host
