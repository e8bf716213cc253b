#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmare::host {

class Invocation;

// A named set of page commands. Dispatch hands a plugin the invocations whose
// command key names it.
class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string_view name() const = 0;

    // True when the plugin knows the command: it has answered, or will answer
    // later (from any thread, once). False leaves the answer to dispatch.
    virtual bool handle(Invocation& invocation) = 0;

    // The plugin's page script, injected after the bridge scripts in
    // registration order; none by default.
    virtual std::optional<std::string> page_script() const { return std::nullopt; }
};

} // namespace quilmare::host
