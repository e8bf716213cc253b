#pragma once

#include "host/bridge/bridge_response.h"
#include "host/origin/scheme_response.h"

#include <string>

namespace quilmare::host {

// The responses of the `ipc` scheme. Each carries the two cross-origin headers
// that let a page of any origin read the answer and its `Shell-Response`.

// The engine's preflight (OPTIONS): status 200, any request header allowed.
SchemeResponse ipc_preflight_response();

// Any method but POST and OPTIONS: status 405.
SchemeResponse ipc_method_not_allowed_response();

// A POST whose web view has gone away: status 500.
SchemeResponse ipc_webview_gone_response();

// A POST that the parse refused: status 500 with the message as text.
SchemeResponse ipc_parse_failure_response(const std::string& message);

// The answer of a dispatched call: status 200 in every case, `Shell-Response`
// telling success from failure.
SchemeResponse ipc_answer_response(BridgeResponse response);

} // namespace quilmare::host
