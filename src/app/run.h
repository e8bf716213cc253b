#pragma once

#include <functional>

#include "app/context_thread.h"
#include "host/application_builder.h"

namespace quilmare::app {

// Assembles the application from the default builder, the program's command
// handler and the context that `factory` builds, then runs it. Returns the
// process's exit status: 0 when the last window is gone, 101 after a fatal
// start-up failure (its message is on the error stream by then).
// `customise` may change the builder before the application is built; the
// program passes none, measurement tools add their hooks.
int run(const ContextFactory& factory,
        const std::function<void(host::ApplicationBuilder&)>& customise = {});

} // namespace quilmare::app
