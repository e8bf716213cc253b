#pragma once

#include <glib.h>
#include <cstdint>
#include <string>

#include "platform/glib_ptr.h"

#include "manifest/window_definition.h"

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace quilmare::host {

class WindowManager;

// RGBA pixels, 8 bits per channel, not premultiplied, rows top to bottom.
struct IconPixels {
    const std::uint8_t* rgba = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One GTK toplevel made from a window definition.
class NativeWindow {
  public:
    NativeWindow(WindowManager& manager, const manifest::WindowDefinition& definition, IconPixels icon);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    const std::string& label() const { return m_label; }
    GtkWidget* widget() const { return m_window.get(); }

    // Shows the window unless its definition hides it.
    void show();

  private:
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, NativeWindow* self);
    static void on_destroy(GtkWidget*, NativeWindow* self);

    WindowManager& m_manager;
    std::string m_label;
    bool m_visible = true;
    bool m_focus = true;
    GObjectPtr<GtkWidget> m_window;
    bool m_destroyed = false;
};

} // namespace quilmare::host
