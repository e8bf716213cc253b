/*
 * Runs the context factory on a thread of its own with a fixed stack size. Returns the context it
 * built, or an error when the thread could not start or the factory threw.
 */
#include "app/context_thread.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "platform/named_thread.h"

namespace quilmare::app {

Result<manifest::Context> create_context_on_thread(const ContextFactory& factory) {
    std::optional<manifest::Context> context;
    // Exceptions are caught on the thread itself; `context` then stays empty, which is how the
    // failure reaches the caller.
    auto ran = run_on_named_thread(context_thread_name, context_thread_stack_size, [&] {
        try {
            context = factory();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "thread '%s' failed: %s\n", context_thread_name, e.what());
        } catch (...) {
            std::fprintf(stderr, "thread '%s' failed with an unknown error\n", context_thread_name);
        }
    });
    if (!ran)
        return make_error("unable to create thread with 8MiB stack: " + ran.error());
    if (!context)
        return make_error("the generated Shell `Context` panicked during creation");
    return std::move(*context);
}

} // namespace quilmare::app
