/*
 * Converts values to JSON text for bridge answers.
 */
#include "host/bridge/bridge_response.h"

namespace quilmare::host {

// An indent of -1 gives compact text, and non-ASCII characters stay UTF-8.
std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

BridgeResponse BridgeResponse::success_json(const nlohmann::json& value) {
    return success_json_text(to_json_text(value));
}

} // namespace quilmare::host
