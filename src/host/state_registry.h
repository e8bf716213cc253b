#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace quilmare::host {

// Process-wide state shared by the plugins, one value per type.
class StateRegistry {
  public:
    // Registers `value` unless a value of that type is there already; returns
    // whether it was registered.
    template <typename T> bool manage(std::shared_ptr<T> value) {
        std::lock_guard lock(m_mutex);
        return m_values.emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    template <typename T> std::shared_ptr<T> get() const {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(std::type_index(typeid(T)));
        if (it == m_values.end())
            return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

  private:
    mutable std::mutex m_mutex;
    std::map<std::type_index, std::any> m_values;
};

} // namespace quilmare::host
