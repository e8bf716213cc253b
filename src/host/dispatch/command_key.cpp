/*
 * Splits a command key into plugin and command parts as views into the key.
 */
#include "host/dispatch/command_key.h"

namespace quilmare::host {

CommandKeyParts split_command_key(std::string_view key) {
    if (!key.starts_with(plugin_command_prefix))
        return {CommandKeyParts::Kind::App, {}, key};
    std::string_view rest = key.substr(plugin_command_prefix.size());
    auto bar = rest.find(command_key_separator);
    if (bar == std::string_view::npos)
        return {CommandKeyParts::Kind::Plugin, rest, {}};
    std::string_view after = rest.substr(bar + 1);
    // "plugin:a|b|c" gives plugin "a" and command "b"; anything after the second bar is dropped.
    return {CommandKeyParts::Kind::Plugin, rest.substr(0, bar),
            after.substr(0, after.find(command_key_separator))};
}

} // namespace quilmare::host
