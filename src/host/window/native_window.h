#pragma once

#include <glib.h>
#include <string>

#include "platform/glib_ptr.h"

#include "manifest/window_definition.h"

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace quilmare::host {

class WindowManager;

// One GTK toplevel made from a window definition.
class NativeWindow {
  public:
    NativeWindow(WindowManager& manager, const manifest::WindowDefinition& definition);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    const std::string& label() const { return m_label; }
    GtkWidget* widget() const { return m_window.get(); }

    void show(bool focus);

  private:
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, NativeWindow* self);
    static void on_destroy(GtkWidget*, NativeWindow* self);

    WindowManager& m_manager;
    std::string m_label;
    GObjectPtr<GtkWidget> m_window;
    bool m_destroyed = false;
};

} // namespace quilmare::host
