#pragma once

#include "host/channels/event_target.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::host {

// The page global that dispatches events to listeners, and the registry of
// listeners it reads, both named by the bridge's page scripts.
inline constexpr std::string_view event_dispatcher_name =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view listener_registry_name =
    "__internal_unstable_listeners_object_id__";

// Registers a listener in the page: creates the registry (without prototype,
// so that no event name collides with an inherited property) and the entry
// for the event when they are missing, and defines the listener under its
// event identifier.
std::string listen_script(std::string_view event, const EventTarget& target, std::uint32_t handler,
                          std::uint32_t event_id);

// Calls the page's event dispatcher with the event and the listeners it is
// for. `event` must follow the event name rule: it goes between single quotes
// as it is. `payload_json` is the payload's JSON text.
std::string emit_script(std::string_view event, std::string_view payload_json,
                        const std::vector<std::uint32_t>& listener_ids);

} // namespace quilmare::host
