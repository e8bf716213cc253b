#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin.h"

namespace quilmare::host {

// The names of the core plugins, in the order they are registered and searched.
inline constexpr std::string_view core_plugin_names[] = {"path",  "event",     "window", "webview",
                                                         "app",   "resources", "image",  "menu"};
inline constexpr std::string_view channel_plugin_name = "__SHELL_CHANNEL__";

// A plugin that is registered under its name, with its page script if it has
// one, but knows no command yet.
class PluginWithoutCommands final : public Plugin {
  public:
    explicit PluginWithoutCommands(std::string name, std::optional<std::string> script = std::nullopt)
        : m_name(std::move(name)), m_script(std::move(script)) {}
    std::string_view name() const override { return m_name; }
    bool handle(Invocation&) override { return false; }
    std::optional<std::string> page_script() const override { return m_script; }

  private:
    std::string m_name;
    std::optional<std::string> m_script;
};

} // namespace quilmare::host
