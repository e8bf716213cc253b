/*
 * Serves `fetch` in three steps. It reads the channel id header, then takes the parked payload out
 * of the shared queue. It answers with JSON text or raw bytes, depending on which kind was parked.
 */
#include "host/plugins/channel_plugin.h"

#include "host/bridge/bridge_header_names.h"
#include "host/bridge/decimal_id.h"
#include "host/dispatch/invocation.h"
#include "host/plugins/core_plugins.h"

namespace quilmare::host {

ChannelPlugin::ChannelPlugin(std::shared_ptr<ChannelDataQueue> queue) : m_queue(std::move(queue)) {}

std::string_view ChannelPlugin::name() const {
    return channel_plugin_name;
}

bool ChannelPlugin::handle(Invocation& invocation) {
    if (invocation.command() != "fetch")
        return false;

    // A value that is not visible ASCII cannot be a decimal number either, so
    // one check covers both.
    const std::string* header = invocation.headers().find(channel_id_header);
    auto id = header ? parse_decimal_u32(*header) : std::nullopt;
    // Reached both when the header is absent and when its value does not parse; either way the
    // command counts as handled.
    if (!id) {
        invocation.reject("missing channel id header");
        return true;
    }

    // take removes the payload, so a second fetch with the same id is rejected with "data not
    // found".
    auto payload = m_queue->take(*id);
    if (!payload) {
        invocation.reject("data not found");
        return true;
    }
    if (auto* json = std::get_if<JsonText>(&*payload))
        invocation.answer(BridgeResponse::success_json_text(std::move(json->text)));
    else
        invocation.answer(BridgeResponse::success_bytes(std::get<RawBytes>(std::move(*payload))));
    return true;
}

} // namespace quilmare::host
