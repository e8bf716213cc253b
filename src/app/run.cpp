/*
 * Builds and runs the application in a fixed order: the default builder, the program's command
 * handler, an empty setup hook, the caller's customisation, the context built on its own thread,
 * then the application. A failure at any step prints its message and returns 101 instead of
 * running.
 */
#include "app/run.h"

#include <cstdio>

#include "commands/app_commands.h"
#include "host/application.h"

namespace quilmare::app {
namespace {

constexpr int fatal_status = 101;

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return fatal_status;
}

} // namespace

int run(const ContextFactory& factory, const std::function<void(host::ApplicationBuilder&)>& customise) {
    auto builder = host::ApplicationBuilder::create_default();
    if (!builder)
        return fail("fatal: " + builder.error());

    builder->set_command_handler(make_app_command_handler(manifest::program_identifier));
    // The setup hook does nothing and always succeeds.
    builder->set_setup_hook([]() -> Result<std::monostate> { return std::monostate{}; });
    // Runs after the program's own handlers are set, so a customisation can replace them.
    if (customise)
        customise(builder.value());

    auto context = create_context_on_thread(factory);
    if (!context)
        return fail(context.error());

    auto app = host::Application::build(std::move(builder.value()), std::move(context.value()));
    if (!app)
        return fail(app.error());
    return (*app)->run();
}

} // namespace quilmare::app
