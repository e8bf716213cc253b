#pragma once

#include "host/bridge/bridge_body.h"
#include "host/bridge/bridge_request.h"
#include "host/bridge/header_list.h"
#include "host/origin/scheme_response.h"
#include "platform/result.h"

#include <string>
#include <variant>

namespace quilmare::host {

// A request of the `ipc` scheme as the engine glue reads it: the method as
// sent, the full request URI, every request header and the body.
struct IpcHttpRequest {
    std::string method;
    std::string uri;
    HeaderList headers;
    RawBytes body;
};

// Whether the web view that made a request still exists when it is handled.
enum class WebViewPresence { Alive, Gone };

// What the scheme handler does with a request: answer at once with the
// response, or hand the parsed request to dispatch and answer later with
// ipc_answer_response.
using IpcAcceptance = std::variant<SchemeResponse, BridgeRequest>;

// Decides by method (preflight, refused method), web view presence and the
// parse; the order of these checks is what a page observes.
IpcAcceptance accept_ipc_request(IpcHttpRequest request, WebViewPresence webview);

// Parses a POST of the `ipc` scheme. The first failing check ends the parse
// with its message, which the page receives as text.
Result<BridgeRequest> parse_ipc_request(IpcHttpRequest request);

// The command named by a request URI: its path without the leading "/",
// percent-decoded, with bytes that are not UTF-8 replaced.
std::string command_from_ipc_uri(std::string_view uri);

} // namespace quilmare::host
