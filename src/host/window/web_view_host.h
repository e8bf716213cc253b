#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "manifest/window_definition.h"
#include "platform/glib_ptr.h"
#include "platform/result.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilmare::host {

class NativeWindow;
class WebViewHandle;
class WebContextStore;

// What the host puts into every web view it makes.
struct WebViewSetup {
    // Injected at document start into the top frame only, in this order.
    std::vector<std::string> top_frame_scripts;
    // Injected at document start into every frame.
    std::string every_frame_script;
    // Where the web view keeps its data when its definition names no directory;
    // empty when the data home cannot be determined.
    std::optional<std::filesystem::path> default_data_directory;
    // The host's answers to the `shell` and `ipc` schemes and to messages
    // posted to the `ipc` message handler.
    std::function<void(WebKitURISchemeRequest*)> shell_scheme;
    std::function<void(WebKitURISchemeRequest*)> ipc_scheme;
    std::function<void(WebKitWebView*, std::string message)> ipc_message;
    // Called at each load event (see ApplicationBuilder::set_page_load_hook).
    std::function<void(const std::string& label, bool finished)> page_load;
};

// One WebKitGTK web view inside a native window, made from a window definition.
class WebViewHost {
  public:
    static Result<std::unique_ptr<WebViewHost>> create(const manifest::WindowDefinition& definition,
                                                       NativeWindow& window, WebContextStore& contexts,
                                                       const WebViewSetup& setup);
    ~WebViewHost();

    // The host of a web view the host made, or nothing.
    static WebViewHost* from(WebKitWebView* web_view);

    const std::string& label() const { return m_label; }
    const std::string& window_label() const { return m_window_label; }
    // The origin of the start URL, as the `shell` scheme's answers name it.
    const std::string& origin() const { return m_origin; }
    // The URI the engine is loading or showing now; during a provisional load
    // it is already the new one.
    std::string current_uri() const;
    // The URI of the document that is running in the web view: the last one
    // committed. Calls from the page are classified by it, since the old
    // document keeps running until the new one commits.
    const std::string& committed_uri() const { return m_committed_uri; }
    WebKitWebView* web_view() const { return m_web_view.get(); }
    bool alive() const { return !m_destroyed; }

    // Runs `script` in the top frame; its result is ignored. Main thread only.
    void evaluate_script(const std::string& script);

    // The web view as dispatch and the plugins see it. The handle may outlive
    // the web view; it then ignores scripts.
    std::shared_ptr<WebViewHandle> handle() const { return m_handle; }

  private:
    WebViewHost() = default;
    void load(const manifest::WindowAddress& address);

    std::string m_label;
    std::string m_window_label;
    std::string m_origin;
    GObjectPtr<WebKitWebView> m_web_view;
    std::function<void(WebKitWebView*, std::string)> m_on_message;
    std::function<void(const std::string&, bool)> m_on_page_load;
    std::vector<SignalConnection> m_connections;
    std::shared_ptr<WebViewHandle> m_handle;
    std::string m_committed_uri;
    bool m_destroyed = false;
};

// The URL a web view starts at: an external or custom-scheme address as it is,
// an embedded-page path under the application's own origin.
std::string start_url(const manifest::WindowAddress& address);

} // namespace quilmare::host
