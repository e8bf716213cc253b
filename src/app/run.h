#pragma once

#include "app/context_thread.h"

namespace quilmare::app {

// Assembles the application from the default builder, the program's command
// handler and the context that `factory` builds, then runs it. Returns the
// process's exit status: 0 when the last window is gone, 101 after a fatal
// start-up failure (its message is on the error stream by then).
int run(const ContextFactory& factory);

} // namespace quilmare::app
