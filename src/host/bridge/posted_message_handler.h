#pragma once

#include "host/bridge/bridge_request.h"
#include "host/bridge/main_thread_runner.h"
#include "host/bridge/web_view_handle.h"
#include "host/channels/channel_data_queue.h"
#include "host/dispatch/invocation.h"

#include <functional>
#include <memory>
#include <string_view>

namespace quilmare::host {

// Hands a request to dispatch (Dispatcher::dispatch in the application).
using DispatchFunction =
    std::function<void(std::shared_ptr<WebViewHandle>, BridgeRequest, Responder)>;

// The host's side of the `ipc` message handler: a posted text becomes a
// dispatched call, and its answer a script evaluated in the page. It keeps no
// state between messages.
class PostedMessageHandler {
  public:
    // `run_on_main` takes answers that arrive on other threads to the main
    // thread; without one, answers are delivered on the thread that gives them.
    PostedMessageHandler(DispatchFunction dispatch, std::shared_ptr<ChannelDataQueue> queue,
                         MainThreadRunner run_on_main);

    // One posted text from `webview`, on the main thread. A text that does not
    // parse is reported on the page's console and not dispatched; a message
    // from a document whose URI is not a URL is dropped without a word.
    void handle(const std::shared_ptr<WebViewHandle>& webview, std::string_view text) const;

  private:
    DispatchFunction m_dispatch;
    std::shared_ptr<ChannelDataQueue> m_queue;
    MainThreadRunner m_run_on_main;
};

} // namespace quilmare::host
