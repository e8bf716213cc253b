#pragma once

#include "host/bridge/web_view_handle.h"
#include "host/channels/event_target.h"
#include "host/channels/listener_table.h"
#include "platform/result.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace quilmare::host {

// The web view that has `label` now, or null when there is none. Supplied by
// the window glue, which owns the web views.
using WebViewLookup = std::function<std::shared_ptr<WebViewHandle>(std::string_view label)>;

// "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}", the
// refusal of a host-side emission with a name that breaks the rule.
std::string invalid_event_name_text(std::string_view event);

// Sends events to the page listeners recorded in the table. Main thread only,
// since it evaluates scripts.
class EventEmitter {
  public:
    EventEmitter(std::shared_ptr<ListenerTable> listeners, WebViewLookup web_views);

    // Calls, in each web view, the listeners of `event` that `selection`
    // reaches (EventTarget describes which); EventTarget::any() reaches all.
    // A web view with none gets no script, nor does a label the lookup no
    // longer knows.
    Result<std::monostate> emit(std::string_view event, const nlohmann::json& payload,
                                const EventTarget& selection) const;

    const std::shared_ptr<ListenerTable>& listeners() const { return m_listeners; }

  private:
    std::shared_ptr<ListenerTable> m_listeners;
    WebViewLookup m_web_views;
};

} // namespace quilmare::host
