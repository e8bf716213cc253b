/*
 * Keeps plugins in registration order under one mutex; a plugin registered under an existing name
 * takes that slot.
 */
#include "host/plugin_registry.h"

namespace quilmare::host {

void PluginRegistry::register_plugin(std::shared_ptr<Plugin> plugin) {
    std::lock_guard lock(m_mutex);
    for (auto& existing : m_plugins) {
        if (existing->name() == plugin->name()) {
            existing = std::move(plugin);
            return;
        }
    }
    m_plugins.push_back(std::move(plugin));
}

std::vector<std::shared_ptr<Plugin>> PluginRegistry::plugins() const {
    std::lock_guard lock(m_mutex);
    // Copies the shared pointers, so callers iterate without the lock, and a replaced plugin lives
    // on while a snapshot holds it.
    return m_plugins;
}

} // namespace quilmare::host
