#pragma once

#include <chrono>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace quilmare::testing {

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int min_width = 0; // 0 when the window gives no minimum
    int min_height = 0;
};

// A client of the X server that tests use to find, inspect and close the
// windows of the program under test. There is no window manager under Xvfb,
// so toplevels are children of the root window.
class X11Windows {
  public:
    X11Windows(); // connects to $DISPLAY; throws when it cannot
    ~X11Windows();

    // Waits for a mapped toplevel with this title, driven by the server's map
    // events rather than by polling.
    std::optional<unsigned long> wait_for_window(const std::string& title,
                                                 std::chrono::milliseconds limit);

    // Asks the window to close as a window manager would (WM_DELETE_WINDOW).
    void request_close(unsigned long window);

    WindowGeometry geometry(unsigned long window);
    int screen_width() const;
    int screen_height() const;

  private:
    std::optional<std::string> title_of(unsigned long window);
    Display* m_display = nullptr;
};

} // namespace quilmare::testing
