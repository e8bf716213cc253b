/*
 * Builds one GTK toplevel from a manifest window definition, applying size, limits, position,
 * stacking, decorations, allowed window-manager functions, transparency and icon before the window
 * is shown. Closing goes through the WindowManager: delete-event asks it whether the window may
 * close, and destroy reports the window gone. Teardown runs once from either side, guarded by
 * m_destroyed and by disconnecting the handlers.
 */
#include "host/window/native_window.h"

#include <gtk/gtk.h>

#include "host/window/window_manager.h"

namespace quilmare::host {

namespace {

// Sizes are logical pixels; GTK applies the monitor's scale factor itself.
int logical(double value) { return static_cast<int>(value); }

void apply_size_limits(GtkWindow* window, const manifest::WindowDefinition& d) {
    GdkGeometry geometry{};
    int hints = 0;
    // Either bound alone enables the hint, and the other minimum falls back to 0; only min_width
    // 400 gives 400×0.
    if (d.min_width || d.min_height) {
        geometry.min_width = logical(d.min_width.value_or(0));
        geometry.min_height = logical(d.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (d.max_width || d.max_height) {
        // A missing maximum becomes G_MAXINT16 so it does not bind; only max_height 600 gives
        // 32767×600.
        geometry.max_width = d.max_width ? logical(*d.max_width) : G_MAXINT16;
        geometry.max_height = d.max_height ? logical(*d.max_height) : G_MAXINT16;
        hints |= GDK_HINT_MAX_SIZE;
    }
    // With no limit set, GTK's geometry hints are left untouched.
    if (hints)
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
}

void apply_icon(GtkWindow* window, IconPixels icon) {
    // A null pointer or a zero dimension means there is no icon.
    if (!icon.rgba || !icon.width || !icon.height)
        return;
    // The pixbuf gets its own copy; the icon's pixels stay in the program image.
    GBytesPtr bytes(g_bytes_new(icon.rgba, std::size_t{icon.width} * icon.height * 4));
    // Packed rows with alpha, 8 bits per channel, so the stride is width×4: a 32×32 icon is 4096
    // bytes with a 128-byte stride.
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
        static_cast<int>(icon.width * 4)));
    gtk_window_set_icon(window, pixbuf.get());
}

// The GdkWindow exists only once the widget is realized, so the allowed functions are applied from
// this handler. The flag set travels packed into the data pointer.
void on_realize_restrict_functions(GtkWidget* widget, gpointer data) {
    auto functions = static_cast<GdkWMFunction>(GPOINTER_TO_INT(data));
    gdk_window_set_functions(gtk_widget_get_window(widget), functions);
}

} // namespace

NativeWindow::NativeWindow(WindowManager& manager, const manifest::WindowDefinition& definition,
                           IconPixels icon)
    : m_manager(manager), m_label(definition.label), m_visible(definition.visible), m_focus(definition.focus),
      m_window(GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
    GtkWindow* window = GTK_WINDOW(m_window.get());
    const auto& d = definition;
    gtk_window_set_title(window, d.title.c_str());
    gtk_window_set_default_size(window, logical(d.width), logical(d.height));
    apply_size_limits(window, d);
    // An explicit position needs both coordinates; otherwise centring decides.
    if (d.x && d.y)
        gtk_window_move(window, logical(*d.x), logical(*d.y));
    else if (d.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(window, d.resizable);
    gtk_window_set_deletable(window, d.closable);
    gtk_window_set_decorated(window, d.decorations);
    gtk_window_set_accept_focus(window, d.focusable);
    // Focus on map applies only when the window may take focus at all.
    gtk_window_set_focus_on_map(window, d.focus && d.focusable);
    gtk_window_set_keep_above(window, d.always_on_top);
    gtk_window_set_keep_below(window, d.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, d.skip_taskbar);
    if (d.visible_on_all_workspaces)
        gtk_window_stick(window);
    if (d.fullscreen)
        gtk_window_fullscreen(window);
    if (d.maximized)
        gtk_window_maximize(window);
    // Functions are restricted only when something is forbidden, and MOVE is always kept. A
    // non-resizable but otherwise free window gets MOVE, MAXIMIZE, MINIMIZE and CLOSE.
    if (!d.maximizable || !d.minimizable || !d.closable || !d.resizable) {
        int functions = GDK_FUNC_MOVE;
        if (d.resizable)
            functions |= GDK_FUNC_RESIZE;
        if (d.maximizable)
            functions |= GDK_FUNC_MAXIMIZE;
        if (d.minimizable)
            functions |= GDK_FUNC_MINIMIZE;
        if (d.closable)
            functions |= GDK_FUNC_CLOSE;
        g_signal_connect(window, "realize", G_CALLBACK(on_realize_restrict_functions), GINT_TO_POINTER(functions));
    }
    if (d.transparent) {
        // Without an RGBA visual the default visual stays, but the window is still made
        // app-paintable.
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_window.get())))
            gtk_widget_set_visual(m_window.get(), visual);
        gtk_widget_set_app_paintable(m_window.get(), TRUE);
    }
    apply_icon(window, icon);
    // Both handlers receive this object, so they must be disconnected before it is deleted; the
    // destructor and on_destroy do this.
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
}

NativeWindow::~NativeWindow() {
    // When teardown starts here, disconnecting first keeps on_destroy from running and calling the
    // manager about an object already being deleted.
    if (!m_destroyed) {
        g_signal_handlers_disconnect_by_data(m_window.get(), this);
        gtk_widget_destroy(m_window.get());
    }
}

void NativeWindow::show() {
    // m_visible is taken from the definition only.
    if (!m_visible)
        return;
    gtk_widget_show_all(m_window.get());
    if (m_focus)
        gtk_window_present(GTK_WINDOW(m_window.get()));
}

gboolean NativeWindow::on_delete_event(GtkWidget*, GdkEvent*, NativeWindow* self) {
    // Returning TRUE keeps the window; GTK destroys it otherwise.
    return self->m_manager.may_close(self->m_label) ? FALSE : TRUE;
}

void NativeWindow::on_destroy(GtkWidget*, NativeWindow* self) {
    // Setting the flag before the manager deletes this object makes its destructor skip a second
    // gtk_widget_destroy.
    self->m_destroyed = true;
    g_signal_handlers_disconnect_by_data(self->m_window.get(), self);
    // This deletes `self`; nothing may touch it afterwards.
    self->m_manager.on_window_destroyed(self->m_label);
}

} // namespace quilmare::host
