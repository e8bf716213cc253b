/*
 * Payloads are kept in a mutex-guarded map keyed by ids from an atomic counter. park adds an entry
 * and take removes it.
 */
#include "host/channels/channel_data_queue.h"

namespace quilmare::host {

std::uint32_t ChannelDataQueue::park(ChannelPayload payload) {
    // The id is drawn outside the lock; concurrent calls each get a different counter value.
    std::uint32_t id = m_next_id.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    m_entries.insert_or_assign(id, std::move(payload));
    return id;
}

std::optional<ChannelPayload> ChannelDataQueue::take(std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    // extract removes the entry, so a second take with the same id returns nullopt.
    auto node = m_entries.extract(id);
    if (node.empty())
        return std::nullopt;
    return std::move(node.mapped());
}

std::size_t ChannelDataQueue::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace quilmare::host
