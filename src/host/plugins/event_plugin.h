#pragma once

#include "host/channels/event_emitter.h"
#include "host/channels/listener_table.h"
#include "host/plugin.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilmare::host {

// The `event` plugin: pages register and remove listeners (`listen`,
// `unlisten`) and emit events to each other (`emit` to every listener,
// `emit_to` to a target). It shares the listener table with the host's own
// emissions. Its commands run on the main thread, inside dispatch.
class EventPlugin final : public Plugin {
  public:
    EventPlugin(std::shared_ptr<ListenerTable> listeners, WebViewLookup web_views);

    std::string_view name() const override { return "event"; }
    bool handle(Invocation& invocation) override;
    // The page side of `unlisten`, `__SHELL_EVENT_PLUGIN_INTERNALS__`.
    std::optional<std::string> page_script() const override;

  private:
    void listen(Invocation& invocation);
    void unlisten(Invocation& invocation);
    enum class Reach { Everyone, Target };
    void emit(Invocation& invocation, Reach reach);

    std::shared_ptr<ListenerTable> m_listeners;
    EventEmitter m_emitter;
};

} // namespace quilmare::host
