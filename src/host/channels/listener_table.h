#pragma once

#include "host/channels/event_target.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::host {

// One listener a page registered with `listen`.
struct EventListener {
    std::uint32_t id = 0;
    EventTarget target;
    // The page callback that the page's event dispatcher calls.
    std::uint32_t handler = 0;
    bool operator==(const EventListener&) const = default;
};

// The listeners of one web view that an emission reaches.
struct EventDelivery {
    std::string webview_label;
    std::vector<std::uint32_t> listener_ids;
};

// The host's record of page listeners: for each web view label and event name,
// the listeners in the order they were registered. One per application,
// shared by the event plugin and the host's own emissions; every operation
// takes the table's lock, and none calls out while holding it.
class ListenerTable {
  public:
    // The next event identifier, from a counter that starts at 0.
    std::uint32_t next_event_id();

    void record(const std::string& webview_label, const std::string& event, EventListener listener);
    // Removes the listener; returns whether there was one.
    bool remove(std::string_view webview_label, std::string_view event, std::uint32_t id);
    // Forgets every listener of a web view, for when it is destroyed.
    void forget_web_view(std::string_view webview_label);

    // For each web view that has any, the listeners of `event` that an
    // emission to `selection` reaches, in registration order. Web views come
    // in label order.
    std::vector<EventDelivery> deliveries(std::string_view event,
                                          const EventTarget& selection) const;

    // Whether any web view has a listener of `event` that targets the window
    // `window_label` (see targets_window). A listener for
    // "shell://close-requested" that targets a window keeps it from closing.
    bool has_listener_targeting_window(std::string_view event, std::string_view window_label) const;

    std::vector<EventListener> listeners(std::string_view webview_label,
                                         std::string_view event) const;

  private:
    using ByEvent = std::map<std::string, std::vector<EventListener>, std::less<>>;

    std::atomic<std::uint32_t> m_next_id{0};
    mutable std::mutex m_mutex;
    std::map<std::string, ByEvent, std::less<>> m_by_webview;
};

} // namespace quilmare::host
