/*
 * Builds every response of the `ipc` scheme in three steps: new_response sets the status and
 * reserves the header list, the content headers and body are added, and with_cors appends the two
 * cross-origin headers last. Refusals are plain text. Dispatched answers carry JSON or bytes, with
 * `Shell-Response` set to "ok" or "error".
 */
#include "host/bridge/ipc_response.h"

#include "host/bridge/bridge_header_names.h"

namespace quilmare::host {

namespace {

// Room for the most headers any response here has, so that building one
// allocates the list once.
SchemeResponse new_response(int status) {
    SchemeResponse response;
    response.status = status;
    // The largest response is an answer: Content-Type and Shell-Response, plus the two from
    // with_cors, which makes four.
    response.headers.reserve(4);
    return response;
}

SchemeResponse with_cors(SchemeResponse response) {
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    // Exposing Shell-Response lets a script of another origin read it. Without this, a page would
    // see the body but could not tell success from failure.
    response.headers.emplace_back("Access-Control-Expose-Headers", std::string(response_header));
    return response;
}

SchemeResponse plain_text(int status, std::string_view text) {
    SchemeResponse response = new_response(status);
    response.headers.emplace_back("Content-Type", "text/plain");
    response.body.assign(text.begin(), text.end());
    return with_cors(std::move(response));
}

RawBytes bytes_of(std::string_view text) {
    return RawBytes(text.begin(), text.end());
}

} // namespace

SchemeResponse ipc_preflight_response() {
    SchemeResponse response = new_response(200);
    response.headers.emplace_back("Access-Control-Allow-Headers", "*");
    return with_cors(std::move(response));
}

SchemeResponse ipc_method_not_allowed_response() {
    return plain_text(405, "only POST and OPTIONS are allowed");
}

SchemeResponse ipc_webview_gone_response() {
    return plain_text(500, "failed to acquire webview reference");
}

SchemeResponse ipc_parse_failure_response(const std::string& message) {
    return plain_text(500, message);
}

SchemeResponse ipc_answer_response(BridgeResponse answer) {
    SchemeResponse response = new_response(200);
    // The status stays 200 even for a failure. A page tells the cases apart only by
    // Shell-Response, and a failure's error is sent as JSON text.
    switch (answer.kind()) {
    case BridgeResponse::Kind::JsonText:
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back(std::string(response_header), "ok");
        response.body = bytes_of(answer.json_text());
        break;
    case BridgeResponse::Kind::Bytes:
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        response.headers.emplace_back(std::string(response_header), "ok");
        // Called on an rvalue, which moves the bytes into the body.
        response.body = std::move(answer).take_bytes();
        break;
    case BridgeResponse::Kind::Failure:
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back(std::string(response_header), "error");
        response.body = bytes_of(to_json_text(answer.error()));
        break;
    }
    return with_cors(std::move(response));
}

} // namespace quilmare::host
