/*
 * Builds the argument error text and finds a named member in a call's JSON body, which the
 * read_argument templates then decode.
 */
#include "host/dispatch/argument_reader.h"

namespace quilmare::host {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason) {
    // With key "path", command "read" and reason "x" this gives "invalid args `path` for command
    // `read`: x".
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view key) {
    const BridgeBody& body = invocation.body();
    if (body.is_bytes())
        return make_error("command " + invocation.command() + " expected a value for key " +
                          std::string(key) + " but the IPC call used a bytes payload");
    const nlohmann::json& json = body.json();
    // A non-object body reads as a missing argument, not an error.
    if (!json.is_object())
        return static_cast<const nlohmann::json*>(nullptr);
    auto member = json.find(key);
    if (member == json.end())
        return static_cast<const nlohmann::json*>(nullptr);
    return &*member;
}

} // namespace quilmare::host
