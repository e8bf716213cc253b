#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/origin/scheme_response.h"
#include "platform/result.h"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilmare::host {

// A custom-scheme request as the handlers read it, taken from the engine.
struct SchemeRequest {
    std::string uri;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// Takes URI, method ("GET" when the engine gives none), every header and the
// whole body. Fails with "Could not get uri." or with "Internal server error:
// could not create request." when the method or a header is not valid HTTP.
Result<SchemeRequest> read_scheme_request(WebKitURISchemeRequest* request);

// Hands a handler's response to the engine; main thread only. The body moves
// to the engine without a copy: answers can be many megabytes.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse&& response);

// Fails the request with an engine error carrying `message`; main thread only.
void fail_scheme_request(WebKitURISchemeRequest* request, const std::string& message);

} // namespace quilmare::host
