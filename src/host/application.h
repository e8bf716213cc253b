#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "host/application_builder.h"
#include "host/plugin_registry.h"
#include "host/state_registry.h"
#include "manifest/context.h"
#include "platform/result.h"

namespace quilmare::host {

class WindowManager;
class AccessAuthority;
class Dispatcher;
class ChannelDataQueue;
class ListenerTable;
class EventEmitter;
class PostedMessageHandler;
class WebContextStore;
class WebViewHandle;
struct EventTarget;
class WebViewHost;
struct WebViewSetup;
struct IconPixels;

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

    // Makes the manifest's windows, as the loop's first turn does. Tests call
    // it directly and then turn the loop themselves.
    Result<std::monostate> start();

    // Sends an event to the page listeners that `selection` reaches.
    Result<std::monostate> emit(std::string_view event, const nlohmann::json& payload,
                                const EventTarget& selection) const;

    // The web view with this label, while its window exists.
    WebViewHost* find_web_view(std::string_view label) const;
    bool has_windows() const;

    const manifest::Context& context() const { return m_context; }
    const ApplicationBuilder& builder() const { return m_builder; }
    PluginRegistry& plugins() { return m_plugins; }
    StateRegistry& state() { return m_state; }

  private:
    Application(ApplicationBuilder builder, manifest::Context context);
    void on_ready();
    Result<std::monostate> create_window(const manifest::WindowDefinition& definition);
    void on_last_window_destroyed();
    bool on_close_requested(std::string_view window_label);
    void on_window_destroyed(const std::string& window_label);
    std::shared_ptr<WebViewHandle> web_view_handle(std::string_view label) const;
    Result<WebViewSetup> web_view_setup(const manifest::WindowDefinition& definition);
    IconPixels window_icon() const;

    ApplicationBuilder m_builder;
    manifest::Context m_context;
    PluginRegistry m_plugins;
    std::unique_ptr<AccessAuthority> m_authority;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::shared_ptr<ChannelDataQueue> m_channel_queue;
    std::shared_ptr<ListenerTable> m_listeners;
    std::unique_ptr<EventEmitter> m_emitter;
    std::unique_ptr<PostedMessageHandler> m_posted_messages;
    StateRegistry m_state;
    std::unique_ptr<WebContextStore> m_contexts;
    std::unique_ptr<WindowManager> m_windows;
    std::map<std::string, std::unique_ptr<WebViewHost>, std::less<>> m_web_views;
    int m_exit_status = 0;
};

} // namespace quilmare::host
