#include "host/channels/event_emitter.h"

#include "host/bridge/bridge_response.h"
#include "host/channels/event_name.h"
#include "host/channels/event_scripts.h"

namespace quilmare::host {

std::string invalid_event_name_text(std::string_view event) {
    return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(event);
}

EventEmitter::EventEmitter(std::shared_ptr<ListenerTable> listeners, WebViewLookup web_views)
    : m_listeners(std::move(listeners)), m_web_views(std::move(web_views)) {}

Result<std::monostate> EventEmitter::emit(std::string_view event, const nlohmann::json& payload,
                                          const EventTarget& selection) const {
    if (!is_valid_event_name(event))
        return make_error(invalid_event_name_text(event));
    // The table's lock is released before any script runs: the glue may turn a
    // script into more events, which must be able to read the table.
    auto deliveries = m_listeners->deliveries(event, selection);
    if (deliveries.empty())
        return std::monostate{};
    const std::string payload_json = to_json_text(payload);
    for (const auto& delivery : deliveries) {
        auto webview = m_web_views ? m_web_views(delivery.webview_label) : nullptr;
        if (webview)
            webview->evaluate_script(emit_script(event, payload_json, delivery.listener_ids));
    }
    return std::monostate{};
}

} // namespace quilmare::host
