#pragma once

#include "host/application_builder.h"
#include "host/dispatch/invocation.h"
#include "platform/user_dirs.h"

#include <string>
#include <string_view>

namespace quilmare {

// The program's own command handler: recognises exactly the command names
// "reset_webview_mic_permission" and "open_mic_settings", byte for byte, and
// answers them (success with null, or failure with the error text as a JSON
// string). Returns false, without answering, for every other name. The page's
// arguments are ignored. `identifier` names the application's directories.
bool handle_app_command(host::Invocation& invocation, std::string_view identifier,
                        const DirectoryEnvironment& env);

// The handler to install on the application builder, reading the directories
// from this process's environment at each call.
host::CommandHandler make_app_command_handler(std::string identifier);

} // namespace quilmare
