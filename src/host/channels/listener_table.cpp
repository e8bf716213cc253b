/*
 * Keeps, under one mutex, a two-level map from web view label to event name to the listeners in
 * registration order, and answers emission queries from it. record appends, remove and
 * forget_web_view take entries out and prune maps left empty, and deliveries,
 * has_listener_targeting_window and listeners only read. Identifiers come from a separate atomic
 * counter that needs no lock, so next_event_id can be called before record without holding
 * anything.
 */
#include "host/channels/listener_table.h"

#include <algorithm>

namespace quilmare::host {

std::uint32_t ListenerTable::next_event_id() {
    // Relaxed order is enough because only distinct values matter; being unsigned, the counter
    // wraps to 0 after 4294967295.
    return m_next_id.fetch_add(1, std::memory_order_relaxed);
}

void ListenerTable::record(const std::string& webview_label, const std::string& event,
                           EventListener listener) {
    std::lock_guard lock(m_mutex);
    // operator[] creates the web view and event entries on first use; a listener recorded twice
    // with the same id is kept twice, and remove takes out only the first match.
    m_by_webview[webview_label][event].push_back(std::move(listener));
}

bool ListenerTable::remove(std::string_view webview_label, std::string_view event,
                           std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    auto webview = m_by_webview.find(webview_label);
    if (webview == m_by_webview.end())
        return false;
    auto listeners = webview->second.find(event);
    if (listeners == webview->second.end())
        return false;
    auto& list = listeners->second;
    auto it = std::find_if(list.begin(), list.end(),
                           [id](const EventListener& listener) { return listener.id == id; });
    if (it == list.end())
        return false;
    list.erase(it);
    // Empty entries are dropped so that a page which keeps listening and
    // unlistening does not grow the table.
    if (list.empty())
        webview->second.erase(listeners);
    if (webview->second.empty())
        m_by_webview.erase(webview);
    return true;
}

void ListenerTable::forget_web_view(std::string_view webview_label) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_by_webview.find(webview_label); it != m_by_webview.end())
        m_by_webview.erase(it);
}

std::vector<EventDelivery> ListenerTable::deliveries(std::string_view event,
                                                     const EventTarget& selection) const {
    std::vector<EventDelivery> result;
    std::lock_guard lock(m_mutex);
    // The outer map is ordered by label, so the result comes out in label order; a web view whose
    // listeners for the event are all filtered out by the selection gets no entry.
    for (const auto& [label, by_event] : m_by_webview) {
        auto listeners = by_event.find(event);
        if (listeners == by_event.end())
            continue;
        EventDelivery delivery{label, {}};
        for (const auto& listener : listeners->second) {
            if (selection_accepts(selection, listener.target))
                delivery.listener_ids.push_back(listener.id);
        }
        if (!delivery.listener_ids.empty())
            result.push_back(std::move(delivery));
    }
    return result;
}

bool ListenerTable::has_listener_targeting_window(std::string_view event,
                                                  std::string_view window_label) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [label, by_event] : m_by_webview) {
        auto listeners = by_event.find(event);
        if (listeners == by_event.end())
            continue;
        for (const auto& listener : listeners->second) {
            if (targets_window(listener.target, window_label))
                return true;
        }
    }
    return false;
}

std::vector<EventListener> ListenerTable::listeners(std::string_view webview_label,
                                                    std::string_view event) const {
    std::lock_guard lock(m_mutex);
    auto webview = m_by_webview.find(webview_label);
    if (webview == m_by_webview.end())
        return {};
    auto listeners = webview->second.find(event);
    if (listeners == webview->second.end())
        return {};
    // Returns a copy, so the caller can use it after the lock is released.
    return listeners->second;
}

} // namespace quilmare::host
