#pragma once

#include "host/bridge/bridge_request.h"
#include "host/bridge/header_list.h"
#include "platform/result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quilmare::host {

// A call as a page posts it to the `ipc` message handler, once the page has
// found that it cannot use the `ipc` scheme.
struct PostedMessage {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    nlohmann::json payload;
    // From `options.headers`; empty when the message has no options.
    HeaderList headers;
    // From `options.customProtocolIpcBlocked`: the page has given up on the
    // scheme, so it cannot fetch parked channel data over it either.
    bool custom_protocol_ipc_blocked = false;
    std::string invoke_key;
};

// Parses a posted text. Members other than those of PostedMessage are ignored.
// The error is the text the page is shown on its console: "missing field `{}`"
// for an absent member, "invalid header `{}` `{}`" for a header that could not
// be sent over HTTP, or the JSON reader's or the type check's description.
Result<PostedMessage> parse_posted_message(std::string_view text);

// The request that dispatch receives for a parsed message from a document at
// `current_uri`. Fails, with the URL parser's reason, when the URI is not a
// URL; such a message is not dispatched.
Result<BridgeRequest> posted_message_request(PostedMessage message, std::string_view current_uri);

// "console.error({})" with the message as a JSON string: how a page learns that
// its posted text was refused.
std::string console_error_script(std::string_view message);

} // namespace quilmare::host
