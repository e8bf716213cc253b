#pragma once

#include <functional>
#include <string>
#include <variant>

#include "platform/result.h"

namespace quilmare::host {

class Invocation;

// Handles the program's own commands (those without the "plugin:" prefix).
// Returns true when it recognised the command and has answered it.
using CommandHandler = std::function<bool(Invocation&)>;

// Runs once, after the manifest's windows have been created.
using SetupHook = std::function<Result<std::monostate>()>;

// Runs at each load event of a web view: its label and the event. The program
// sets none; measurement tools use it.
enum class PageLoadEvent { Started, Finished };
using PageLoadHook = std::function<void(const std::string& webview_label, PageLoadEvent event)>;

// The settings an application is built from. The default builder carries the
// per-run invoke key, a handler that recognises no command and a hook that does
// nothing.
class ApplicationBuilder {
  public:
    // Fails only when the operating system's random source cannot be read.
    static Result<ApplicationBuilder> create_default();

    ApplicationBuilder& set_command_handler(CommandHandler handler);
    ApplicationBuilder& set_setup_hook(SetupHook hook);
    ApplicationBuilder& set_page_load_hook(PageLoadHook hook);

    const std::string& invoke_key() const { return m_invoke_key; }
    const CommandHandler& command_handler() const { return m_command_handler; }
    const SetupHook& setup_hook() const { return m_setup_hook; }
    const PageLoadHook& page_load_hook() const { return m_page_load_hook; }

  private:
    explicit ApplicationBuilder(std::string invoke_key);

    std::string m_invoke_key;
    CommandHandler m_command_handler;
    SetupHook m_setup_hook;
    PageLoadHook m_page_load_hook;
};

// 16 bytes from the operating system's random source, Z85-encoded.
Result<std::string> generate_invoke_key();

} // namespace quilmare::host
