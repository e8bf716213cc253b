/*
 * Holds one Xlib connection that tests use to find the program's toplevel windows, read their
 * titles and geometry, and ask them to close. The constructor subscribes to structure events on
 * the root window before any lookup. That subscription lets wait_for_window react to MapNotify for
 * new toplevels instead of requerying the window tree in a loop. title_of prefers the UTF-8
 * _NET_WM_NAME property and falls back to WM_NAME. The connection lives as long as the object and
 * is closed in the destructor.
 */
#include "support/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdexcept>

namespace quilmare::testing {

X11Windows::X11Windows() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display)
        throw std::runtime_error("cannot open the X display");
    // SubstructureNotifyMask on the root delivers MapNotify for its children. XSync makes the
    // selection take effect before a window started afterwards can map.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

X11Windows::~X11Windows() {
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<std::string> X11Windows::title_of(unsigned long window) {
    Atom net_wm_name = XInternAtom(m_display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Asks for up to 1024 32-bit units (4096 bytes) of the property as UTF8_STRING. When the
    // property is absent, data stays null and the WM_NAME fallback runs.
    if (XGetWindowProperty(m_display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    // Falls back to WM_NAME for windows that set no _NET_WM_NAME.
    if (XFetchName(m_display, window, &name) && name) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return std::nullopt;
}

std::optional<unsigned long> X11Windows::wait_for_window(const std::string& title,
                                                         std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The current tree is scanned as well as the event stream, because a window mapped before this
    // call produces no further MapNotify.
    auto matching_mapped_child = [&]() -> std::optional<unsigned long> {
        Window root_return, parent_return;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent_return, &children,
                        &count))
            return std::nullopt;
        std::optional<unsigned long> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            // Only viewable children count, so an unmapped window with the same title is skipped;
            // the loop stops at the first match.
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable && title_of(children[i]) == title)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    };
    if (auto found = matching_mapped_child())
        return found;
    while (std::chrono::steady_clock::now() < deadline) {
        // Drains every queued event before sleeping. XPending also reads whatever the socket
        // already holds.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // The title is read at map time, so a window that sets its title only after mapping is
            // found only by the final scan.
            if (event.type == MapNotify && title_of(event.xmap.window) == title)
                return event.xmap.window;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        // Sleeps until the X socket is readable or the deadline passes. A negative remainder is
        // clamped to 0 because a negative poll timeout would block with no limit.
        poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    }
    // One last scan after the deadline catches windows that matched only after their MapNotify was
    // seen.
    return matching_mapped_child();
}

// Sends the WM_PROTOCOLS client message a window manager would send, which leaves the client to
// decide whether to close. XFlush pushes it out at once, since nothing else flushes this
// connection.
void X11Windows::request_close(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

WindowGeometry X11Windows::geometry(unsigned long window) {
    WindowGeometry g;
    Window root;
    unsigned int width, height, border, depth;
    // XGetGeometry gives x and y relative to the parent, so both are overwritten below by
    // translating the window origin into root coordinates.
    XGetGeometry(m_display, window, &root, &g.x, &g.y, &width, &height, &border, &depth);
    Window child;
    XTranslateCoordinates(m_display, window, root, 0, 0, &g.x, &g.y, &child);
    g.width = static_cast<int>(width);
    g.height = static_cast<int>(height);
    XSizeHints hints{};
    long supplied = 0;
    // The minimum sizes are filled only when the window sets PMinSize; otherwise they stay 0.
    if (XGetWMNormalHints(m_display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
        g.min_width = hints.min_width;
        g.min_height = hints.min_height;
    }
    return g;
}

int X11Windows::screen_width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int X11Windows::screen_height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

} // namespace quilmare::testing
