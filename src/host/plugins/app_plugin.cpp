/*
 * Answers the three `app` commands from strings copied at construction; the version text is
 * formatted once, there.
 */
#include "host/plugins/app_plugin.h"

#include "host/dispatch/invocation.h"

namespace quilmare::host {

AppPlugin::AppPlugin(const manifest::PackageDetails& package, std::string identifier)
    : m_name(package.name), m_version(package.version.to_string()),
      m_identifier(std::move(identifier)) {}

// Any other command returns false without answering, leaving the reply to dispatch.
bool AppPlugin::handle(Invocation& invocation) {
    const std::string& command = invocation.command();
    if (command == "name")
        invocation.resolve(m_name);
    else if (command == "version")
        invocation.resolve(m_version);
    else if (command == "identifier")
        invocation.resolve(m_identifier);
    else
        return false;
    return true;
}

} // namespace quilmare::host
