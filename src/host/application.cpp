/*
 * Creates and runs the GTK host that puts the manifest's windows and their web views on screen and
 * links their pages to the command dispatcher. build starts GTK and wires the shared parts: the
 * access authority, the dispatcher, the listener table and event emitter, the core plugins, the
 * channel queue and the posted-message handler. run queues on_ready for the loop's first turn,
 * where start makes the windows and runs the setup hook; a failure there ends the process. Close
 * requests and destroyed windows become page events, and destroying the last window stops the loop
 * so run can tear down and return.
 */
#include "host/application.h"

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>

#include "host/bridge/ipc_scheme.h"
#include "host/channels/channel_data_queue.h"
#include "host/dispatch/access_authority.h"
#include "host/dispatch/dispatcher.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/channel_plugin.h"
#include "host/plugins/event_plugin.h"
#include "host/bridge/main_thread_runner.h"
#include "host/bridge/posted_message_handler.h"
#include "host/channels/event_emitter.h"
#include "host/channels/listener_table.h"
#include "host/plugins/core_plugins.h"
#include "host/window/native_window.h"
#include "host/window/web_context_store.h"
#include "host/window/web_view_host.h"
#include "host/window/window_manager.h"
#include "host/origin/app_origin_scheme.h"
#include "host/scripts/page_scripts.h"
#include "manifest/default_window_icon.h"
#include "manifest/embedded_asset_table.h"
#include "platform/user_dirs.h"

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

    // The constructor is private, so make_unique cannot reach it and plain new is used.
    std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context)));
    const manifest::Context& ctx = app->m_context;
    // The authority is made before the dispatcher because the dispatcher is handed it, and members
    // are destroyed in reverse declaration order, so the dispatcher goes first.
    app->m_authority = std::make_unique<AccessAuthority>(ctx.access);
    app->m_dispatcher = std::make_unique<Dispatcher>(
        app->m_builder.invoke_key(), LocalOrigin::for_front_end(ctx.config.build.front_end_source),
        *app->m_authority, app->m_plugins, app->m_builder.command_handler());

    app->m_listeners = std::make_shared<ListenerTable>();
    // The raw pointer stays valid while the Application lives, because moving the unique_ptr out
    // of build does not move the object it points to.
    WebViewLookup lookup = [self = app.get()](std::string_view label) { return self->web_view_handle(label); };
    app->m_emitter = std::make_unique<EventEmitter>(app->m_listeners, lookup);
    // path and window get a plugin with a page script only, event shares the listener table, app
    // gets the package and identifier, and any other name gets a plugin with neither.
    for (std::string_view name : core_plugin_names) {
        std::shared_ptr<Plugin> plugin;
        if (name == "path")
            plugin = std::make_shared<PluginWithoutCommands>(std::string(name), path_plugin_script());
        else if (name == "event")
            plugin = std::make_shared<EventPlugin>(app->m_listeners, lookup);
        else if (name == "window")
            plugin = std::make_shared<PluginWithoutCommands>(std::string(name), window_plugin_script());
        else if (name == "app")
            plugin = std::make_shared<AppPlugin>(ctx.package, ctx.config.identity.identifier);
        else
            plugin = std::make_shared<PluginWithoutCommands>(std::string(name));
        app->m_plugins.register_plugin(std::move(plugin));
    }
    // The queue is shared by the state registry, the channel plugin and the posted-message
    // handler.
    app->m_channel_queue = std::make_shared<ChannelDataQueue>();
    app->m_state.manage(app->m_channel_queue);
    app->m_plugins.register_plugin(std::make_shared<ChannelPlugin>(app->m_channel_queue));

    Application* self = app.get();
    app->m_posted_messages = std::make_unique<PostedMessageHandler>(
        [self](std::shared_ptr<WebViewHandle> web_view, BridgeRequest request, Responder responder) {
            self->m_dispatcher->dispatch(std::move(web_view), std::move(request), std::move(responder));
        },
        app->m_channel_queue, glib_main_thread_runner());
    return app;
}

int Application::run() {
    // The idle source returns G_SOURCE_REMOVE, so on_ready runs once, at high idle priority, after
    // gtk_main has started.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            static_cast<Application*>(data)->on_ready();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    // Web views go before their windows and the contexts they use.
    m_web_views.clear();
    m_windows.reset();
    m_contexts.reset();
    return m_exit_status;
}

namespace {
// std::exit does not unwind the stack, so the Application held by the caller is never destroyed.
[[noreturn]] void fail_setup(const std::string& error) {
    std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
    std::fflush(stderr);
    std::exit(101);
}

// Only the exact text "true" enables automation; values such as "1" or "TRUE" do not.
bool automation_requested() {
    const char* value = std::getenv("SHELL_WEBVIEW_AUTOMATION");
    return value && std::string_view(value) == "true";
}
} // namespace

void Application::on_ready() {
    if (auto started = start(); !started)
        fail_setup(started.error());
}

Result<std::monostate> Application::start() {
    m_windows = std::make_unique<WindowManager>([this] { on_last_window_destroyed(); });
    m_windows->set_close_guard([this](std::string_view label) { return on_close_requested(label); });
    m_windows->set_destroy_listener([this](const std::string& label) { on_window_destroyed(label); });
    // The variable counts as it is when the first web context is made, which
    // happens with the first window below.
    m_contexts = std::make_unique<WebContextStore>(automation_requested());
    // Windows marked not to be created are skipped; the first failure stops the loop, leaving any
    // earlier windows open and the setup hook not run.
    for (const auto& definition : m_context.config.app.windows) {
        if (!definition.create)
            continue;
        if (auto created = create_window(definition); !created)
            return created;
    }
    return m_builder.setup_hook()();
}

WebViewHost* Application::find_web_view(std::string_view label) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a string.
    // An entry whose host is no longer alive is reported as absent, though it stays in the map.
    auto it = m_web_views.find(label);
    return it == m_web_views.end() || !it->second->alive() ? nullptr : it->second.get();
}

// False before start has made the window manager.
bool Application::has_windows() const { return m_windows && m_windows->count() > 0; }

std::shared_ptr<WebViewHandle> Application::web_view_handle(std::string_view label) const {
    WebViewHost* host = find_web_view(label);
    return host ? host->handle() : nullptr;
}

Result<std::monostate> Application::emit(std::string_view event, const nlohmann::json& payload,
                                         const EventTarget& selection) const {
    return m_emitter->emit(event, payload, selection);
}

// The event is emitted whether or not anyone listens, and its result is ignored. For example, with
// a listener on "main", the window stays open and only the page can close it.
bool Application::on_close_requested(std::string_view window_label) {
    // A page that listens for the request on this window decides instead; it
    // may close the window itself.
    const bool prevented = m_listeners->has_listener_targeting_window("shell://close-requested", window_label);
    (void)m_emitter->emit("shell://close-requested", nullptr, EventTarget::window(std::string(window_label)));
    return !prevented;
}

void Application::on_window_destroyed(const std::string& window_label) {
    (void)m_emitter->emit("shell://destroyed", nullptr, EventTarget::window(window_label));
    // The destroyed event is routed first, while the table still holds this window's listeners.
    m_listeners->forget_web_view(window_label);
}

Result<std::monostate> Application::create_window(const manifest::WindowDefinition& definition) {
    // The label is checked before any native window is made.
    if (m_web_views.contains(definition.label))
        return make_error("a webview with label `" + definition.label + "` already exists");
    auto window = m_windows->create_window(definition, window_icon());
    if (!window)
        return make_error(window.error());
    auto setup = web_view_setup(definition);
    if (!setup)
        return make_error(setup.error());
    auto web_view = WebViewHost::create(definition, **window, *m_contexts, *setup);
    if (!web_view)
        return make_error(web_view.error());
    // The pointer is taken before the unique_ptr moves into the map; the host itself does not
    // move.
    WebViewHost* host = web_view->get();
    m_web_views.emplace(definition.label, std::move(web_view.value()));
    (*window)->show();
    if (definition.focus)
        gtk_widget_grab_focus(GTK_WIDGET(host->web_view()));
    return std::monostate{};
}

IconPixels Application::window_icon() const {
    // IconPixels gets a pointer into the manifest icon's RGBA data, so the icon must outlive its
    // use. Without an icon, empty pixels are passed.
    const manifest::DefaultWindowIcon* icon = m_context.window_icon;
    if (!icon)
        return IconPixels{};
    return IconPixels{icon->rgba.data(), icon->width, icon->height};
}

Result<WebViewSetup> Application::web_view_setup(const manifest::WindowDefinition& definition) {
    WebViewSetup setup;
    PageScriptValues values;
    values.invoke_key = m_builder.invoke_key();
    // Both labels come from the definition, so each window and its web view share one label.
    values.window_label = definition.label;
    values.webview_label = definition.label;
    values.freeze_prototype = m_context.config.app.security.freeze_prototype;
    values.pattern = m_context.config.app.security.pattern_object();
    // Only plugins whose page_script yields a value add to the page scripts.
    for (const auto& plugin : m_plugins.plugins())
        if (auto script = plugin->page_script())
            values.plugin_scripts.push_back(std::move(*script));
    auto scripts = top_frame_scripts(values);
    if (!scripts)
        return make_error(scripts.error());
    setup.top_frame_scripts = std::move(scripts.value());
    setup.default_data_directory =
        application_directories(m_context.config.identity.identifier, DirectoryEnvironment::of_process())
            .webview_data;
    setup.every_frame_script = std::string(ipc_body_guard_script());
    // Scheme requests go straight to the dispatcher, while posted messages pass through the
    // message handler, which also has the channel queue.
    setup.ipc_scheme = [this](WebKitURISchemeRequest* request) { answer_ipc_request(request, *m_dispatcher); };
    setup.ipc_message = [this](WebKitWebView* web_view, std::string message) {
        // A web view with no host gives null, and its message is dropped.
        if (WebViewHost* host = WebViewHost::from(web_view))
            m_posted_messages->handle(host->handle(), message);
    };
    // The assets are captured, not this, so this handler does not reach back into the Application.
    setup.shell_scheme = [assets = m_context.assets](WebKitURISchemeRequest* request) {
        answer_app_origin_request(request, *assets);
    };
    // The page-load callback is set only when the builder has a hook, and the flag becomes a
    // PageLoadEvent.
    if (const auto& hook = m_builder.page_load_hook())
        setup.page_load = [hook](const std::string& label, bool finished) {
            hook(label, finished ? PageLoadEvent::Finished : PageLoadEvent::Started);
        };
    return setup;
}

void Application::on_last_window_destroyed() {
    // Nothing in this program refuses the exit request, and it carries no code.
    m_exit_status = 0;
    // gtk_main_quit is called only inside gtk_main. When the loop is turned another way, such as
    // by tests, the level is 0 and quitting is skipped.
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

} // namespace quilmare::host
