#include "host/application.h"

#include <cstdio>
#include <gtk/gtk.h>

#include "host/channels/channel_data_queue.h"
#include "host/plugins/core_plugins.h"
#include "host/window/native_window.h"
#include "host/window/window_manager.h"

namespace quilmare::host {

Application::Application(ApplicationBuilder builder, manifest::Context context)
    : m_builder(std::move(builder)), m_context(std::move(context)) {}

Application::~Application() = default;

Result<std::unique_ptr<Application>> Application::build(ApplicationBuilder builder,
                                                        manifest::Context context) {
    // The manifest leaves the GTK application id unset, so plain GTK is
    // started without one.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = gdk_get_display_arg_name();
        std::string reason = display ? std::string("cannot open display: ") + display
                                     : std::string("cannot open display: no display is set");
        return make_error("Failed to initialize gtk backend!: " + reason);
    }

    std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context)));
    for (std::string_view name : core_plugin_names)
        app->m_plugins.register_plugin(std::make_shared<PluginWithoutCommands>(std::string(name)));
    app->m_state.manage(std::make_shared<ChannelDataQueue>());
    app->m_plugins.register_plugin(std::make_shared<PluginWithoutCommands>(std::string(channel_plugin_name)));
    return app;
}

int Application::run() {
    m_windows = std::make_unique<WindowManager>([this] { on_last_window_destroyed(); });
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            static_cast<Application*>(data)->on_ready();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    m_windows.reset();
    return m_exit_status;
}

void Application::on_ready() {
    for (const auto& definition : m_context.config.app.windows) {
        if (!definition.create)
            continue;
        auto window = m_windows->create_window(definition);
        if (!window) {
            std::fprintf(stderr, "Failed to setup app: %s\n", window.error().c_str());
            std::fflush(stderr);
            std::exit(101);
        }
        (*window)->show(definition.focus);
    }
    if (auto hook = m_builder.setup_hook()(); !hook) {
        std::fprintf(stderr, "Failed to setup app: %s\n", hook.error().c_str());
        std::fflush(stderr);
        std::exit(101);
    }
}

void Application::on_last_window_destroyed() {
    // Nothing in this program refuses the exit request, and it carries no code.
    m_exit_status = 0;
    gtk_main_quit();
}

} // namespace quilmare::host
