#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilmare::host {

class Dispatcher;

// Answers an `ipc` request of a web view: parses it, hands it to dispatch and
// finishes it on the main thread with dispatch's answer, whichever thread that
// answer comes from. A request that dispatch drops is never finished.
void answer_ipc_request(WebKitURISchemeRequest* request, const Dispatcher& dispatcher);

} // namespace quilmare::host
