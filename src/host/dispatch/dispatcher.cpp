/*
 * Turns one page call into a command run: it checks the invoke key, asks the access authority for
 * grants, refuses checked calls that got no grant, then runs the plugin or app handler under an
 * exception guard. Every refusal and failure goes through one shared Answerer, so error paths that
 * come after a handler's own answer are ignored.
 */
#include "host/dispatch/dispatcher.h"

#include "host/dispatch/command_key.h"

#include <cstdio>
#include <exception>

namespace quilmare::host {

std::string not_allowed_text(std::string_view command_key) {
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

std::string plugin_not_found_text(std::string_view plugin) {
    return "plugin " + std::string(plugin) + " not found";
}

std::string command_not_found_text(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

namespace {

// Runs a command handler. An exception must not leave dispatch, whose caller
// is an engine callback; it becomes the call's failure instead, ignored when
// the command has answered already.
template <typename F> bool run_handler(const Answerer& answerer, F&& handler) {
    try {
        return handler();
    } catch (const std::exception& e) {
        answerer.reject(e.what());
    } catch (...) {
        answerer.reject("command failed with an unknown error");
    }
    // A handler that threw counts as known, so dispatch does not add a "not found" answer after
    // the failure.
    return true;
}

} // namespace

Dispatcher::Dispatcher(std::string invoke_key, LocalOrigin local_origin,
                       const AccessAuthority& authority, const PluginRegistry& plugins,
                       CommandHandler app_commands)
    : m_invoke_key(std::move(invoke_key)), m_local_origin(std::move(local_origin)),
      m_authority(authority), m_plugins(plugins), m_app_commands(std::move(app_commands)) {}

void Dispatcher::dispatch(std::shared_ptr<WebViewHandle> webview, BridgeRequest request,
                          Responder responder) const {
    CallOrigin origin = m_local_origin.classify(std::move(request.url));

    if (request.invoke_key != m_invoke_key) {
        // Neither key is shown: the right one must stay secret from pages, and
        // the wrong one is whatever a page chose to send.
        std::fputs("quilmare: dropped a page call whose invoke key does not match this run's key\n",
                   stderr);
        return;
    }

    Answerer answerer(std::move(responder),
                      AnsweredCall{request.command, request.callback, request.error});

    auto access =
        m_authority.ask(request.command, webview->window_label(), webview->label(), origin);

    const std::string& key = request.command;
    CommandKeyParts parts = split_command_key(key);
    bool is_plugin = parts.kind == CommandKeyParts::Kind::Plugin;
    // Plugin commands are always checked; app commands only when the table gates them or the
    // caller is remote, so otherwise a local app command runs without grants.
    bool checked = is_plugin || access.gate_app_commands || !origin.is_local();
    if (checked && key != channel_fetch_command_key && access.grants.empty()) {
        answerer.reject(not_allowed_text(key));
        return;
    }

    // Plugins see the command name alone, so "plugin:a|b" reaches plugin a as "b".
    Invocation invocation(std::move(webview), is_plugin ? std::string(parts.command) : key,
                          std::move(request.body), std::move(request.headers),
                          std::move(access.grants), answerer);

    if (is_plugin) {
        bool known = false;
        bool found = m_plugins.with_plugin(parts.plugin, [&](Plugin& plugin) {
            known = run_handler(answerer, [&] { return plugin.handle(invocation); });
        });
        // found is false when no plugin has that name; known is false when the plugin's handle
        // declined the command.
        if (!found)
            answerer.reject(plugin_not_found_text(parts.plugin));
        else if (!known)
            answerer.reject(command_not_found_text(parts.command));
        return;
    }

    bool known =
        run_handler(answerer, [&] { return m_app_commands && m_app_commands(invocation); });
    if (!known)
        answerer.reject(command_not_found_text(key));
}

} // namespace quilmare::host
