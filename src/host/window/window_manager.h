#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/window/native_window.h"
#include "manifest/window_definition.h"
#include "platform/result.h"

typedef struct _GtkWidget GtkWidget;

namespace quilmare::host {

// The windows of the application by label. Owns their native windows; tells
// its owner when the last one has been destroyed.
class WindowManager {
  public:
    explicit WindowManager(std::function<void()> on_last_window_destroyed);
    ~WindowManager();

    Result<NativeWindow*> create_window(const manifest::WindowDefinition& definition, IconPixels icon);

    NativeWindow* find(std::string_view label) const;
    std::size_t count() const { return m_windows.size(); }

    // Asks whether a close request for the window may go ahead; the page
    // listeners for close requests answer it.
    void set_close_guard(std::function<bool(std::string_view label)> may_close);

    // Told about every window that is destroyed, before it is forgotten.
    void set_destroy_listener(std::function<void(const std::string& label)> listener);

  private:
    friend class NativeWindow;
    void on_window_destroyed(std::string label);
    bool may_close(std::string_view label) const;

    std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> m_windows;
    std::function<void()> m_on_last_window_destroyed;
    std::function<bool(std::string_view)> m_may_close;
    std::function<void(const std::string&)> m_on_destroyed;
};

// Checks a window label: only alphanumeric characters, '-', '/', ':' and '_'.
bool is_valid_window_label(std::string_view label);

} // namespace quilmare::host
