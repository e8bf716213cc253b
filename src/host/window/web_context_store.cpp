/*
 * Keeps one web context per web-data directory, keyed by an optional path, recording for each the
 * labels of its web views, the schemes registered on it and the callbacks behind them. Automation
 * can be enabled only on the first context the store makes; ephemeral contexts count as made but
 * are never stored. Each Entry lives on the heap, so pointers to it stay valid as the map grows.
 * This covers pointers given to signals and those returned by entry_of.
 */
#include "host/window/web_context_store.h"

#include <webkit2/webkit2.h>

namespace quilmare::host {

WebContextStore::WebContextStore(bool automation_requested) : m_automation_requested(automation_requested) {}

WebContextStore::~WebContextStore() = default;

WebKitWebContext* WebContextStore::context_for(const std::optional<std::filesystem::path>& directory,
                                               const std::string& webview_label) {
    // Web views without a directory share the nullopt key, and with it one default context.
    auto it = m_entries.find(directory);
    if (it != m_entries.end()) {
        it->second->labels.push_back(webview_label);
        return it->second->context.get();
    }

    auto entry = std::make_unique<Entry>();
    if (directory) {
        const std::string dir = directory->string();
        // Data and cache both go under the same directory.
        auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
            g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", dir.c_str(),
                         "base-cache-directory", dir.c_str(), nullptr)));
        entry->context = GObjectPtr<WebKitWebContext>::adopt(
            webkit_web_context_new_with_website_data_manager(manager.get()));
        // The session must survive restarts: cookies go to a file in the
        // web-data directory, in the text format.
        const std::string cookies = (*directory / "cookies").string();
        // For the directory "/data/app", the cookie file is "/data/app/cookies".
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                                     cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    } else {
        entry->context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_context_set_use_system_appearance_for_scrollbars(entry->context.get(), FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS

    if (!m_made_first_context && m_automation_requested) {
        // Reached only for the very first context made, ephemeral ones included in the count, and
        // only when automation was requested.
        entry->automation = true;
        webkit_web_context_set_automation_allowed(entry->context.get(), TRUE);
        // The connection is kept in the entry. entry.get() stays valid after the unique_ptr moves
        // into the map, so the signal's data pointer holds.
        entry->connections.emplace_back(
            entry->context.get(), g_signal_connect(entry->context.get(), "automation-started",
                                                   G_CALLBACK(on_automation_started), entry.get()));
    }
    // Set on every call, so no later context enables automation.
    m_made_first_context = true;
    entry->labels.push_back(webview_label);
    // Taken before the move, since entry is empty afterwards.
    WebKitWebContext* context = entry->context.get();
    m_entries.emplace(directory, std::move(entry));
    return context;
}

GObjectPtr<WebKitWebContext> WebContextStore::ephemeral_context() {
    // Counting this as the first context means a later context_for call cannot enable automation.
    m_made_first_context = true;
    return GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
}

WebContextStore::Entry* WebContextStore::entry_of(WebKitWebContext* context) {
    // Linear search over the stored entries; an ephemeral context is never found and gives
    // nullptr.
    for (auto& [_, entry] : m_entries)
        if (entry->context.get() == context)
            return entry.get();
    return nullptr;
}

const WebContextStore::Entry* WebContextStore::entry_of(WebKitWebContext* context) const {
    return const_cast<WebContextStore*>(this)->entry_of(context);
}

bool WebContextStore::allows_automation(WebKitWebContext* context) const {
    const Entry* entry = entry_of(context);
    return entry && entry->automation;
}

void WebContextStore::ensure_scheme(WebKitWebContext* context, const std::string& scheme,
                                    SchemeCallback callback) {
    Entry* entry = entry_of(context);
    // For a stored context, the per-entry set makes repeated calls for one scheme no-ops.
    if (entry && entry->schemes.contains(scheme))
        return;
    // The callback lives on the heap so the pointer handed to the engine stays fixed. With no
    // destroy notify given, the store frees it.
    auto owned = std::make_unique<SchemeCallback>(std::move(callback));
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) { (*static_cast<SchemeCallback*>(data))(request); },
        owned.get(), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
    if (entry) {
        entry->schemes.insert(scheme);
        entry->callbacks.push_back(std::move(owned));
    } else {
        // An ephemeral context is owned by its web view; its callback lives as
        // long as the store, which outlives every web view.
        m_ephemeral_callbacks.push_back(std::move(owned));
    }
}

void WebContextStore::set_automation_web_view(WebKitWebContext* context, WebKitWebView* web_view) {
    // Only the first web view recorded for an automation context is kept; later calls and
    // non-automation contexts change nothing.
    if (Entry* entry = entry_of(context); entry && entry->automation && !entry->automation_web_view)
        entry->automation_web_view = web_view;
}

void WebContextStore::on_automation_started(WebKitWebContext*, GObject* session, Entry* entry) {
    std::unique_ptr<WebKitApplicationInfo, decltype(&webkit_application_info_unref)> info(
        webkit_application_info_new(), webkit_application_info_unref);
    webkit_application_info_set_name(info.get(), "Quilmare");
    webkit_application_info_set_version(info.get(), 1, 0, 0);
    webkit_automation_session_set_application_info(WEBKIT_AUTOMATION_SESSION(session), info.get());
    // The driver must be handed the existing web view, never a new one.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, Entry* e) -> WebKitWebView* {
                         // Returns the view recorded by set_automation_web_view, which the entry
                         // does not own.
                         return e->automation_web_view;
                     }),
                     entry);
}

} // namespace quilmare::host
