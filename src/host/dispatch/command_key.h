#pragma once

#include <string_view>

namespace quilmare::host {

inline constexpr std::string_view plugin_command_prefix = "plugin:";
inline constexpr char command_key_separator = '|';

// The channel data fetch. Every caller may use it, whatever the access table
// says, because the host itself makes pages call it to collect large answers.
inline constexpr std::string_view channel_fetch_command_key = "plugin:__SHELL_CHANNEL__|fetch";

// A command key taken apart: an app command, or a plugin name and the command
// name within that plugin. The views point into the key.
struct CommandKeyParts {
    enum class Kind { App, Plugin };
    Kind kind = Kind::App;
    std::string_view plugin;
    std::string_view command;
};

// A key that begins with "plugin:" names a plugin up to the first "|" (or to
// the end) and a command between the first and second "|" (or to the end, or
// nothing when there is no "|"). Any other key is an app command.
CommandKeyParts split_command_key(std::string_view key);

} // namespace quilmare::host
