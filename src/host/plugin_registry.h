#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/plugin.h"

namespace quilmare::host {

// The ordered list of plugins that dispatch searches. Registering a name that
// is already present replaces that plugin in its place, so a name is never
// listed twice.
class PluginRegistry {
  public:
    void register_plugin(std::shared_ptr<Plugin> plugin);

    // Runs `handler(plugin)` with the first plugin of that name while the
    // registry's lock is held; returns false when there is none. A plugin's
    // handler must therefore not register plugins or search the registry.
    template <typename F> bool with_plugin(std::string_view name, F&& handler) const {
        std::lock_guard lock(m_mutex);
        for (const auto& plugin : m_plugins) {
            if (plugin->name() == name) {
                handler(*plugin);
                return true;
            }
        }
        return false;
    }

    // A snapshot of the plugins in registration order.
    std::vector<std::shared_ptr<Plugin>> plugins() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Plugin>> m_plugins;
};

} // namespace quilmare::host
