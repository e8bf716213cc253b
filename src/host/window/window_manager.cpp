/*
 * Keeps the application's windows by label: create_window checks that a label is new and valid
 * before making and storing a NativeWindow, and a window is forgotten when it reports its
 * destruction. NativeWindow, as a friend, calls on_window_destroyed and may_close; the destroy
 * listener runs before the entry is erased and the last-window callback after the map becomes
 * empty.
 */
#include "host/window/window_manager.h"

#include <gtk/gtk.h>

#include "host/window/native_window.h"

namespace quilmare::host {

// Only ASCII letters, digits and the four marks pass, so any byte of 0x80 or above fails;
// "my-window" is valid, "main window" is not, and an empty label passes.
bool is_valid_window_label(std::string_view label) {
    for (unsigned char c : label) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

WindowManager::WindowManager(std::function<void()> on_last_window_destroyed)
    : m_on_last_window_destroyed(std::move(on_last_window_destroyed)),
      m_may_close([](std::string_view) { return true; }) {}

WindowManager::~WindowManager() = default;

Result<NativeWindow*> WindowManager::create_window(const manifest::WindowDefinition& definition,
                                                   IconPixels icon) {
    // Duplication is checked first, so a duplicate that is also invalid reports the duplicate.
    if (m_windows.contains(definition.label))
        return make_error("a window with label `" + definition.label + "` already exists");
    if (!is_valid_window_label(definition.label))
        return make_error("Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
    auto window = std::make_unique<NativeWindow>(*this, definition, icon);
    // A window whose widget could not be made is destroyed here and never stored.
    if (!window->widget())
        return make_error("failed to create window");
    NativeWindow* raw = window.get();
    m_windows.emplace(definition.label, std::move(window));
    return raw;
}

NativeWindow* WindowManager::find(std::string_view label) const {
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void WindowManager::set_close_guard(std::function<bool(std::string_view)> may_close) {
    m_may_close = std::move(may_close);
}

bool WindowManager::may_close(std::string_view label) const { return m_may_close(label); }

void WindowManager::set_destroy_listener(std::function<void(const std::string&)> listener) {
    m_on_destroyed = std::move(listener);
}

// The label is taken by value, so it stays valid while erase destroys the window even if the
// caller passed that window's own label.
void WindowManager::on_window_destroyed(std::string label) {
    if (m_on_destroyed)
        m_on_destroyed(label);
    m_windows.erase(label);
    // Fires each time destruction empties the map, not only on the first occasion.
    if (m_windows.empty() && m_on_last_window_destroyed)
        m_on_last_window_destroyed();
}

} // namespace quilmare::host
