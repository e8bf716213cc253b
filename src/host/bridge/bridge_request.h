#pragma once

#include "host/bridge/bridge_body.h"
#include "host/bridge/header_list.h"
#include "platform/url.h"

#include <cstdint>
#include <string>

namespace quilmare::host {

// One call as a transport hands it to dispatch.
struct BridgeRequest {
    // The invoked name as the page gave it: an app command name or a plugin
    // command key.
    std::string command;
    // The page callbacks to call with a result and with an error. The host never
    // interprets them; it only hands them back.
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    // Where the call comes from: the page origin on the scheme, the web view's
    // current URI on the message handler.
    Url url;
    BridgeBody body;
    HeaderList headers;
    // The per-run invoke key as the page sent it.
    std::string invoke_key;
};

} // namespace quilmare::host
