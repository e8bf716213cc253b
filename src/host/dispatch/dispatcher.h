#pragma once

#include "host/application_builder.h"
#include "host/bridge/bridge_request.h"
#include "host/bridge/web_view_handle.h"
#include "host/dispatch/access_authority.h"
#include "host/dispatch/call_origin.h"
#include "host/dispatch/invocation.h"
#include "host/plugin_registry.h"

#include <memory>
#include <string>

namespace quilmare::host {

// Routes every call from a page: checks the invoke key and the access table,
// then hands the call to a plugin or to the program's command handler, and
// answers refusals in the program's words. It keeps nothing between calls.
class Dispatcher {
  public:
    // The authority and the registry belong to the application and must
    // outlive the dispatcher.
    Dispatcher(std::string invoke_key, LocalOrigin local_origin, const AccessAuthority& authority,
               const PluginRegistry& plugins, CommandHandler app_commands);

    // Answers through `responder` at most once; not at all when the invoke key
    // is wrong or when a command keeps the call and never answers it.
    void dispatch(std::shared_ptr<WebViewHandle> webview, BridgeRequest request,
                  Responder responder) const;

  private:
    std::string m_invoke_key;
    LocalOrigin m_local_origin;
    const AccessAuthority& m_authority;
    const PluginRegistry& m_plugins;
    CommandHandler m_app_commands;
};

// The refusal texts, also used by anyone who must answer as dispatch would.
std::string not_allowed_text(std::string_view command_key);
std::string plugin_not_found_text(std::string_view plugin);
std::string command_not_found_text(std::string_view command);

} // namespace quilmare::host
