#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/glib_ptr.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilmare::host {

// Called for every request of a scheme the host registers.
using SchemeCallback = std::function<void(WebKitURISchemeRequest*)>;

// The web contexts of the application, one per web-data directory, so that web
// views with the same directory share cookies and storage.
class WebContextStore {
  public:
    // `automation_requested` is read once, when the first context is made:
    // only that context may ever allow automation.
    explicit WebContextStore(bool automation_requested);
    ~WebContextStore();

    // The context for a web-data directory, made on first use. No directory:
    // the engine's defaults decide what is stored and where.
    WebKitWebContext* context_for(const std::optional<std::filesystem::path>& directory,
                                  const std::string& webview_label);

    // An ephemeral context for a private web view; never stored.
    GObjectPtr<WebKitWebContext> ephemeral_context();

    bool allows_automation(WebKitWebContext* context) const;

    // Registers `scheme` on `context` unless it is registered there already,
    // and marks it secure.
    void ensure_scheme(WebKitWebContext* context, const std::string& scheme, SchemeCallback callback);

    // The web view that automation sessions of `context` drive.
    void set_automation_web_view(WebKitWebContext* context, WebKitWebView* web_view);

  private:
    struct Entry {
        GObjectPtr<WebKitWebContext> context;
        std::vector<std::string> labels;
        std::set<std::string> schemes;
        std::vector<std::unique_ptr<SchemeCallback>> callbacks;
        bool automation = false;
        WebKitWebView* automation_web_view = nullptr; // weak
        std::vector<SignalConnection> connections;
    };
    Entry* entry_of(WebKitWebContext* context);
    const Entry* entry_of(WebKitWebContext* context) const;
    static void on_automation_started(WebKitWebContext*, GObject* session, Entry* entry);

    bool m_automation_requested;
    bool m_made_first_context = false;
    std::map<std::optional<std::filesystem::path>, std::unique_ptr<Entry>> m_entries;
    std::vector<std::unique_ptr<SchemeCallback>> m_ephemeral_callbacks;
};

} // namespace quilmare::host
