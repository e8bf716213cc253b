/*
 * Connects the engine's `ipc` scheme requests to dispatch. The engine request is read, copied into
 * an IpcHttpRequest and screened by accept_ipc_request. It is then either finished at once or
 * handed to the Dispatcher. A dispatched answer may arrive on any thread, so it goes through
 * finish_on_main_thread, which holds a reference to the engine request until the finish.
 */
#include "host/bridge/ipc_scheme.h"

#include <webkit2/webkit2.h>

#include "host/bridge/ipc_request.h"
#include "host/bridge/ipc_response.h"
#include "host/bridge/main_thread_runner.h"
#include "host/dispatch/dispatcher.h"
#include "host/window/custom_scheme.h"
#include "host/window/web_view_host.h"
#include "platform/glib_ptr.h"

namespace quilmare::host {
namespace {

// Finishes the engine's request on the main thread, where the engine expects it.
void finish_on_main_thread(GObjectPtr<WebKitURISchemeRequest> request, SchemeResponse response) {
    // Built on first use and shared by every later answer.
    static const MainThreadRunner run_on_main = glib_main_thread_runner();
    run_on_main([request = std::move(request), response = std::move(response)]() mutable {
        finish_scheme_request(request.get(), std::move(response));
    });
}

} // namespace

void answer_ipc_request(WebKitURISchemeRequest* request, const Dispatcher& dispatcher) {
    auto read = read_scheme_request(request);
    // A request that cannot be read is failed with the read error and never reaches the parse.
    if (!read) {
        fail_scheme_request(request, read.error());
        return;
    }
    IpcHttpRequest http;
    http.method = std::move(read->method);
    http.uri = std::move(read->uri);
    for (auto& [name, value] : read->headers)
        http.headers.append(std::move(name), std::move(value));
    http.body = std::move(read->body);

    WebViewHost* host = WebViewHost::from(webkit_uri_scheme_request_get_web_view(request));
    // A web view without a WebViewHost counts as gone, which turns a POST into the 500 answer.
    auto accepted = accept_ipc_request(std::move(http), host ? WebViewPresence::Alive : WebViewPresence::Gone);
    if (auto* immediate = std::get_if<SchemeResponse>(&accepted)) {
        finish_scheme_request(request, std::move(*immediate));
        return;
    }
    // An extra reference is taken because the answer may come after this function returns, and the
    // engine request must still exist then.
    auto owned = GObjectPtr<WebKitURISchemeRequest>::retain(request);
    // host is not null here. Every case with a gone web view ends in an immediate response, so
    // only an alive view reaches dispatch.
    dispatcher.dispatch(host->handle(), std::move(std::get<BridgeRequest>(accepted)),
                        // The reference moves on with the answer, so that the request is
                        // released on the main thread, whichever thread answered.
                        [owned](BridgeResponse response, const AnsweredCall&) mutable {
                            finish_on_main_thread(std::move(owned), ipc_answer_response(std::move(response)));
                        });
}

} // namespace quilmare::host
