#pragma once

#include <memory>

#include "host/application_builder.h"
#include "host/plugin_registry.h"
#include "host/state_registry.h"
#include "manifest/context.h"
#include "platform/result.h"

namespace quilmare::host {

class WindowManager;

// The running application: GTK on the main thread, the manifest, the plugins
// and the shared state, and the windows made from the manifest at the loop's
// first turn.
class Application {
  public:
    // Starts GTK and registers the core plugins. The error text is the whole
    // message for the error stream.
    static Result<std::unique_ptr<Application>> build(ApplicationBuilder builder,
                                                      manifest::Context context);
    ~Application();

    // Runs the event loop until the last window is gone and returns the exit
    // status. A window that cannot be created at the first turn ends the
    // process with status 101.
    int run();

    const manifest::Context& context() const { return m_context; }
    const ApplicationBuilder& builder() const { return m_builder; }
    PluginRegistry& plugins() { return m_plugins; }
    StateRegistry& state() { return m_state; }

  private:
    Application(ApplicationBuilder builder, manifest::Context context);
    void on_ready();
    void on_last_window_destroyed();

    ApplicationBuilder m_builder;
    manifest::Context m_context;
    PluginRegistry m_plugins;
    StateRegistry m_state;
    std::unique_ptr<WindowManager> m_windows;
    int m_exit_status = 0;
};

} // namespace quilmare::host
