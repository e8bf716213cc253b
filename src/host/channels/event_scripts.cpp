#include "host/channels/event_scripts.h"

#include "host/bridge/bridge_response.h"
#include "host/channels/event_name.h"

#include <cassert>

namespace quilmare::host {

std::string listen_script(std::string_view event, const EventTarget& target, std::uint32_t handler,
                          std::uint32_t event_id) {
    // The name goes in as a JSON string literal, which is safe for any text;
    // the target's JSON is an object literal.
    const std::string name = to_json_text(nlohmann::json(std::string(event)));
    const std::string registry = "window['" + std::string(listener_registry_name) + "']";
    std::string script = "(function () { const registry = " + registry + " || (" + registry +
                         " = Object.create(null)); ";
    script += "const listeners = registry[" + name + "] || (registry[" + name +
              "] = Object.create(null)); ";
    script += "listeners[" + std::to_string(event_id) +
              "] = { target: " + to_json_text(to_json(target)) +
              ", handlerId: " + std::to_string(handler) + " }; })()";
    return script;
}

std::string emit_script(std::string_view event, std::string_view payload_json,
                        const std::vector<std::uint32_t>& listener_ids) {
    // The rule admits no quote, backslash or line break, so the name cannot
    // leave its string literal; a caller that skipped the check is a bug.
    assert(is_valid_event_name(event));
    std::string ids = "[";
    for (std::size_t i = 0; i < listener_ids.size(); ++i) {
        if (i > 0)
            ids.push_back(',');
        ids += std::to_string(listener_ids[i]);
    }
    ids.push_back(']');

    std::string script;
    script.reserve(120 + event.size() + payload_json.size() + ids.size());
    script.append("(function () { const fn = window['")
        .append(event_dispatcher_name)
        .append("']; fn && fn({event: '")
        .append(event)
        .append("', payload: ")
        .append(payload_json)
        .append("}, ")
        .append(ids)
        .append(") })()");
    return script;
}

} // namespace quilmare::host
