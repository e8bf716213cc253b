/*
 * Builds one WebKitGTK web view for a window definition, ties it to a WebViewHost and loads its
 * start URL. create picks a web context, makes the view, stores the host pointer on the view as
 * object data so that from() can find it, then connects signals, adds the view to the native
 * window, injects user scripts, registers the shell and ipc schemes and loads. The destroy signal
 * sets m_destroyed, which from(), evaluate_script and the message handler check, and the
 * destructor clears the object data. EngineWebViewHandle reaches the host only through a weak
 * reference and from(), so it does nothing once the view is gone.
 */
#include "host/window/web_view_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/bridge/web_view_handle.h"
#include "host/origin/web_view_origin.h"
#include "host/window/native_window.h"
#include "host/window/web_context_store.h"

namespace quilmare::host {
namespace {

// Object-data key under which create stores the host pointer on the web view; from() reads it and
// the destructor clears it.
constexpr const char* host_data_key = "quilmare-web-view-host";
// Embedded pages are addressed under this origin by start_url, and create registers the "shell"
// scheme on the context so it can be served.
constexpr const char* app_origin = "shell://localhost";

// Fixed engine settings come first, then the definition's optional overrides; for the background,
// transparency wins over a background colour.
void apply_settings(WebKitWebView* web_view, const manifest::WindowDefinition& definition) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_settings_set_enable_webaudio(settings, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    webkit_settings_set_enable_page_cache(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    if (definition.javascript_disabled)
        webkit_settings_set_enable_javascript(settings, FALSE);
    if (definition.user_agent)
        webkit_settings_set_user_agent(settings, definition.user_agent->c_str());
    if (WebKitInputMethodContext* input = webkit_web_view_get_input_method_context(web_view))
        webkit_input_method_context_set_enable_preedit(input, FALSE);

    if (definition.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(web_view, &clear);
    } else if (const auto& c = definition.background_color) {
        // Channels of 0–255 are scaled to GDK's 0.0–1.0: red 255 gives 1.0, alpha 128 gives about
        // 0.502.
        GdkRGBA colour{c->red / 255.0, c->green / 255.0, c->blue / 255.0, c->alpha / 255.0};
        webkit_web_view_set_background_color(web_view, &colour);
    }
}

// Returning TRUE tells the engine the decision was made here; FALSE leaves it to the engine's
// default handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE; // new-window actions and responses stay with the engine
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request =
        webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    // A missing request leaves uri null, and the navigation is then allowed below.
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // The bridge's scheme is only ever fetched. A navigation or form submission
    // to it could carry a body that the engine cannot hand over safely.
    if (uri && g_str_has_prefix(uri, "ipc:")) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Every navigation not aimed at the ipc scheme is allowed explicitly.
    webkit_policy_decision_use(decision);
    return TRUE;
}

// Holds the web view weakly: answers may arrive after it has gone.
class EngineWebViewHandle final : public WebViewHandle {
  public:
    // The weak reference does not keep the view alive; it reads as null once the view is
    // finalized.
    EngineWebViewHandle(WebKitWebView* web_view, std::string label, std::string window_label)
        : m_label(std::move(label)), m_window_label(std::move(window_label)) {
        g_weak_ref_init(&m_web_view, web_view);
    }
    ~EngineWebViewHandle() override { g_weak_ref_clear(&m_web_view); }

    std::string label() const override { return m_label; }
    std::string window_label() const override { return m_window_label; }
    std::string current_uri() const override {
        // g_weak_ref_get returns a strong reference or null, wrapped here for the call; a null
        // view makes from() return null.
        auto view = GObjectPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&m_web_view)));
        WebViewHost* host = WebViewHost::from(view.get());
        // Answers with the committed URI, not the engine's current one, so that it names the
        // document that is actually running; a gone or destroyed view gives an empty string.
        return host ? host->committed_uri() : std::string();
    }
    void evaluate_script(std::string script) override {
        auto view = GObjectPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&m_web_view)));
        // Scripts are dropped when the view is finalized or its host is marked destroyed, since
        // from() checks alive().
        if (WebViewHost* host = WebViewHost::from(view.get()))
            host->evaluate_script(script);
    }

  private:
    // Mutable because g_weak_ref_get takes a non-const GWeakRef, while current_uri is const.
    mutable GWeakRef m_web_view;
    std::string m_label;
    std::string m_window_label;
};

} // namespace

std::string start_url(const manifest::WindowAddress& address) {
    if (address.kind == manifest::WindowAddress::Kind::EmbeddedPage) {
        std::string path = address.path;
        if (!path.empty() && path.front() == '/')
            path.erase(0, 1);
        return std::string(app_origin) + "/" + path;
    }
    return address.url ? address.url->text : std::string();
}

Result<std::unique_ptr<WebViewHost>> WebViewHost::create(const manifest::WindowDefinition& definition,
                                                         NativeWindow& window, WebContextStore& contexts,
                                                         const WebViewSetup& setup) {
    std::unique_ptr<WebViewHost> host(new WebViewHost());
    host->m_label = definition.label;
    host->m_window_label = window.label();
    host->m_on_message = setup.ipc_message;
    host->m_on_page_load = setup.page_load;

    // Holds the ephemeral context's reference at least until the view has been created with it.
    GObjectPtr<WebKitWebContext> ephemeral;
    WebKitWebContext* context = nullptr;
    if (definition.incognito) {
        ephemeral = contexts.ephemeral_context();
        context = ephemeral.get();
    } else {
        // The definition's own directory overrides the default; with neither, nullopt is passed
        // on.
        std::optional<std::filesystem::path> directory = setup.default_data_directory;
        if (definition.data_directory)
            directory = std::filesystem::path(*definition.data_directory);
        context = contexts.context_for(directory, definition.label);
    }

    // The proxy is set on the context's data manager, so it affects the whole context, not only
    // this view.
    if (definition.proxy_url) {
        if (WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context)) {
            // The settings object is freed when this block ends, after it has been applied; no
            // ignore list is given.
            std::unique_ptr<WebKitNetworkProxySettings, decltype(&webkit_network_proxy_settings_free)> proxy(
                webkit_network_proxy_settings_new(definition.proxy_url->text.c_str(), nullptr),
                webkit_network_proxy_settings_free);
            webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                                   proxy.get());
        }
    }

    auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    bool automated = contexts.allows_automation(context);
    // Context, content manager, policies and the automation flag go in as construction properties,
    // since the engine takes them only when the view is made.
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                "user-content-manager", content.get(),
                                                "website-policies", policies.get(),
                                                "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
    // On this path the host is destroyed with m_web_view still empty, so its destructor touches
    // nothing.
    if (!widget)
        return make_error("failed to create webview: the engine made no web view");
    // The host keeps its own reference to the view, apart from the one the window's container will
    // hold.
    host->m_web_view = GObjectPtr<WebKitWebView>::retain(WEBKIT_WEB_VIEW(widget));
    WebKitWebView* web_view = host->m_web_view.get();
    // Set before any signal is connected and before the handle exists, so from() already works
    // when either needs it.
    g_object_set_data(G_OBJECT(web_view), host_data_key, host.get());
    host->m_handle = std::make_shared<EngineWebViewHandle>(web_view, host->m_label, host->m_window_label);
    if (automated)
        contexts.set_automation_web_view(context, web_view);

    apply_settings(web_view, definition);

    auto& connections = host->m_connections;
    // A page-requested close destroys the widget, which fires the destroy handler below.
    connections.emplace_back(web_view, g_signal_connect(web_view, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                                                             gtk_widget_destroy(GTK_WIDGET(view));
                                                         }),
                                                         nullptr));
    connections.emplace_back(web_view, g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr));
    // After destroy, from() returns null and evaluate_script and incoming messages are ignored.
    connections.emplace_back(web_view, g_signal_connect(web_view, "destroy", G_CALLBACK(+[](GtkWidget*, WebViewHost* self) {
                                                             self->m_destroyed = true;
                                                         }),
                                                         host.get()));

    connections.emplace_back(
        web_view, g_signal_connect(web_view, "load-changed",
                                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, WebViewHost* self) {
                                       // Only a commit updates the committed URI; STARTED and
                                       // FINISHED reach page_load with finished false and true,
                                       // other events are not reported.
                                       if (event == WEBKIT_LOAD_COMMITTED) {
                                           const char* uri = webkit_web_view_get_uri(view);
                                           self->m_committed_uri = uri ? uri : "";
                                       }
                                       if (self->m_on_page_load &&
                                           (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_FINISHED))
                                           self->m_on_page_load(self->m_label, event == WEBKIT_LOAD_FINISHED);
                                   }),
                                   host.get()));

    // Lets the page post messages to the "ipc" handler; each one arrives through the signal
    // connected next.
    webkit_user_content_manager_register_script_message_handler(content.get(), "ipc");
    connections.emplace_back(
        content.get(),
        g_signal_connect(content.get(), "script-message-received::ipc",
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, WebViewHost* self) {
                             // Messages arriving after destroy, or with no listener set, are
                             // dropped.
                             if (self->m_destroyed || !self->m_on_message)
                                 return;
                             JSCValue* value = webkit_javascript_result_get_js_value(result);
                             // The JavaScript value is turned into a string; a null conversion is
                             // passed on as an empty message.
                             GCharPtr text(jsc_value_to_string(value));
                             self->m_on_message(self->m_web_view.get(), text ? text.get() : "");
                         }),
                         host.get()));

    // The view is placed in the window before scripts are added and before the first load.
    gtk_container_add(GTK_CONTAINER(window.widget()), widget);

    // Each script runs at document start; the manager keeps its own reference, so the local one is
    // released once added.
    auto add_script = [&](const std::string& source, WebKitUserContentInjectedFrames frames) {
        std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
            webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                   nullptr),
            webkit_user_script_unref);
        webkit_user_content_manager_add_script(content.get(), script.get());
    };
    // The guard goes first so that it is in place before any bridge script.
    if (!setup.every_frame_script.empty())
        add_script(setup.every_frame_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    // Top-frame scripts follow the every-frame guard, in the order of the vector.
    for (const auto& source : setup.top_frame_scripts)
        add_script(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);

    std::string start = start_url(definition.url);
    // The origin is taken from the start URL even when load below skips it as blank.
    host->m_origin = web_view_origin(start);
    contexts.ensure_scheme(context, "shell", setup.shell_scheme);
    contexts.ensure_scheme(context, "ipc", setup.ipc_scheme);

    // load computes the start URL again from the same address.
    host->load(definition.url);
    return host;
}

WebViewHost::~WebViewHost() {
    // Clearing the data makes from() return null for a view that outlives its host, instead of a
    // dangling pointer.
    if (m_web_view)
        g_object_set_data(G_OBJECT(m_web_view.get()), host_data_key, nullptr);
}

WebViewHost* WebViewHost::from(WebKitWebView* web_view) {
    if (!web_view)
        return nullptr;
    auto* host = static_cast<WebViewHost*>(g_object_get_data(G_OBJECT(web_view), host_data_key));
    // A host whose view has received destroy is treated as absent too.
    return host && host->alive() ? host : nullptr;
}

void WebViewHost::load(const manifest::WindowAddress& address) {
    std::string uri = start_url(address);
    // A blank or missing address loads nothing, leaving the view empty.
    if (uri == "about:blank" || uri.empty())
        return;
    webkit_web_view_load_uri(m_web_view.get(), uri.c_str());
}

std::string WebViewHost::current_uri() const {
    // Unlike committed_uri, this already shows the new URI during a provisional load.
    const char* uri = webkit_web_view_get_uri(m_web_view.get());
    return uri ? uri : "";
}

void WebViewHost::evaluate_script(const std::string& script) {
    // Skipped after destroy; there is no callback, so the script's result and errors are lost.
    if (m_destroyed)
        return;
    webkit_web_view_evaluate_javascript(m_web_view.get(), script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace quilmare::host
