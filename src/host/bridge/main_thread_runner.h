#pragma once

#include <functional>

namespace quilmare::host {

// Runs a task on the main thread, the only thread that may evaluate scripts in
// a web view: at once when called there, later from the main loop otherwise.
// Tasks handed over from one thread run in the order they were handed over.
using MainThreadRunner = std::function<void(std::function<void()> task)>;

// The runner over GLib's global default main context, the one the GTK main loop
// runs. A task queued before the loop runs waits for it. An exception that
// leaves a queued task is swallowed, since it must not cross the main loop.
MainThreadRunner glib_main_thread_runner();

} // namespace quilmare::host
