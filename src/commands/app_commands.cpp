/*
 * Routes the two microphone commands to their implementations. Each optional failure text becomes
 * an answer: a rejection with the text, or success with null.
 */
#include "commands/app_commands.h"

#include "commands/mic_permission.h"

#include <optional>

namespace quilmare {
namespace {

// An empty optional means success.
void answer_with(const host::Invocation& invocation, const std::optional<std::string>& failure) {
    if (failure)
        invocation.reject(*failure);
    else
        invocation.resolve(nullptr);
}

} // namespace

bool handle_app_command(host::Invocation& invocation, std::string_view identifier,
                        const DirectoryEnvironment& env) {
    const std::string& name = invocation.command();
    if (name == "reset_webview_mic_permission") {
        answer_with(invocation, reset_webview_mic_permission(identifier, env));
        return true;
    }
    if (name == "open_mic_settings") {
        answer_with(invocation, open_mic_settings());
        return true;
    }
    // Any other name falls through unanswered.
    return false;
}

host::CommandHandler make_app_command_handler(std::string identifier) {
    // The identifier is moved into the closure once; every call reuses it.
    return [identifier = std::move(identifier)](host::Invocation& invocation) {
        return handle_app_command(invocation, identifier, DirectoryEnvironment::of_process());
    };
}

} // namespace quilmare
