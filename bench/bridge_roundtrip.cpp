// 2000 sequential `invoke("plugin:app|version")` from a local page through the
// program's own bridge, repeated; prints the median per call.
#include <gtk/gtk.h>

#include "commands/app_commands.h"
#include "host/application.h"
#include "host/window/web_view_host.h"
#include "page_timing.h"

using namespace quilmare;

// Builds the program's own application with its own command handler and starts the timed page
// script from the first finished page load.
int main() {
    auto context = manifest::build_context("http://127.0.0.1:9/");
    // The first window is pointed at the local document instead of the service address, so the
    // timed script runs in a page served by the program itself.
    context.config.app.windows[0].url = manifest::classify_window_address("index.html");
    auto builder = host::ApplicationBuilder::create_default();
    host::Application* app_ptr = nullptr;
    bool started = false;
    builder->set_command_handler(make_app_command_handler(manifest::program_identifier));
    builder->set_page_load_hook([&](const std::string& label, host::PageLoadEvent event) {
        // The hook fires for every page load; `started` lets only the first finished load start
        // the measurement.
        if (event != host::PageLoadEvent::Finished || started)
            return;
        started = true;
        // Seven runs of 2000 awaited calls each; `per` of 2000 turns the median run into a
        // per-call figure.
        bench::run_timed_page_function(
            app_ptr->find_web_view(label)->web_view(),
            "const runs = []; for (let r = 0; r < 7; r++) { const t0 = performance.now();"
            " for (let i = 0; i < 2000; i++) await __SHELL_INTERNALS__.invoke('plugin:app|version');"
            " runs.push(performance.now() - t0); } return runs;",
            "invoke plugin:app|version x2000", 2000);
    });
    auto app = host::Application::build(std::move(builder.value()), std::move(context));
    if (!app)
        return 1;
    // The hook dereferences `app_ptr`, so it has to be set before `run()` starts the loop in which
    // pages load.
    app_ptr = app->get();
    return (*app)->run();
}
