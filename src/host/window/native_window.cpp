#include "host/window/native_window.h"

#include <gtk/gtk.h>

#include "host/window/window_manager.h"

namespace quilmare::host {

NativeWindow::NativeWindow(WindowManager& manager, const manifest::WindowDefinition& definition)
    : m_manager(manager), m_label(definition.label),
      m_window(GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
    GtkWindow* window = GTK_WINDOW(m_window.get());
    gtk_window_set_title(window, definition.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(definition.width),
                                static_cast<int>(definition.height));
    if (definition.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
}

NativeWindow::~NativeWindow() {
    if (!m_destroyed) {
        g_signal_handlers_disconnect_by_data(m_window.get(), this);
        gtk_widget_destroy(m_window.get());
    }
}

void NativeWindow::show(bool focus) {
    gtk_widget_show_all(m_window.get());
    if (focus)
        gtk_window_present(GTK_WINDOW(m_window.get()));
}

gboolean NativeWindow::on_delete_event(GtkWidget*, GdkEvent*, NativeWindow* self) {
    // Returning TRUE keeps the window; GTK destroys it otherwise.
    return self->m_manager.may_close(self->m_label) ? FALSE : TRUE;
}

void NativeWindow::on_destroy(GtkWidget*, NativeWindow* self) {
    self->m_destroyed = true;
    g_signal_handlers_disconnect_by_data(self->m_window.get(), self);
    // This deletes `self`; nothing may touch it afterwards.
    self->m_manager.on_window_destroyed(self->m_label);
}

} // namespace quilmare::host
