#include "host/plugins/event_plugin.h"

#include "host/bridge/bridge_response.h"
#include "host/bridge/json_u32.h"
#include "host/channels/event_name.h"
#include "host/channels/event_scripts.h"
#include "host/channels/event_target.h"
#include "host/dispatch/argument_reader.h"
#include "host/dispatch/invocation.h"
#include "host/scripts/page_scripts.h"

namespace quilmare::host {

namespace {

// A page identifier. The generic decoder would wrap -1 or cut 2.5 down to 2,
// turning a wrong value into someone else's identifier, so only whole numbers
// that fit in 32 bits without sign pass.
struct PageId {
    std::uint32_t value = 0;
};

} // namespace

template <> struct ArgumentDecoder<PageId> {
    static Result<PageId> decode(const nlohmann::json& value) {
        auto id = json_u32(value);
        if (!id)
            return make_error("invalid value: expected an unsigned 32-bit number, got " +
                              to_json_text(value));
        return PageId{*id};
    }
};

EventPlugin::EventPlugin(std::shared_ptr<ListenerTable> listeners, WebViewLookup web_views)
    : m_listeners(listeners), m_emitter(std::move(listeners), std::move(web_views)) {}

std::optional<std::string> EventPlugin::page_script() const {
    return event_plugin_script();
}

bool EventPlugin::handle(Invocation& invocation) {
    const std::string& command = invocation.command();
    if (command == "listen")
        listen(invocation);
    else if (command == "unlisten")
        unlisten(invocation);
    else if (command == "emit")
        emit(invocation, Reach::Everyone);
    else if (command == "emit_to")
        emit(invocation, Reach::Target);
    else
        return false;
    return true;
}

void EventPlugin::listen(Invocation& invocation) {
    auto event = read_argument<EventName>(invocation, "event");
    if (!event) {
        invocation.reject(event.error());
        return;
    }
    auto target = read_argument<EventTarget>(invocation, "target");
    if (!target) {
        invocation.reject(target.error());
        return;
    }
    auto handler = read_argument<PageId>(invocation, "handler");
    if (!handler) {
        invocation.reject(handler.error());
        return;
    }

    // The page learns of the listener before the host records it, so an
    // emission can never name a listener that the page has not been told of.
    // Evaluation reports no failure here: a script that cannot run leaves a
    // page entry missing, which the page's dispatcher skips.
    std::uint32_t id = m_listeners->next_event_id();
    const auto& webview = invocation.webview();
    webview->evaluate_script(listen_script(event->text, *target, handler->value, id));
    m_listeners->record(webview->label(), event->text,
                        EventListener{id, std::move(*target), handler->value});
    invocation.resolve(id);
}

void EventPlugin::unlisten(Invocation& invocation) {
    auto event = read_argument<EventName>(invocation, "event");
    if (!event) {
        invocation.reject(event.error());
        return;
    }
    auto id = read_argument<PageId>(invocation, "eventId");
    if (!id) {
        invocation.reject(id.error());
        return;
    }
    m_listeners->remove(invocation.webview()->label(), event->text, id->value);
    invocation.resolve(nullptr);
}

void EventPlugin::emit(Invocation& invocation, Reach reach) {
    EventTarget selection = EventTarget::any();
    if (reach == Reach::Target) {
        auto target = read_argument<EventTarget>(invocation, "target");
        if (!target) {
            invocation.reject(target.error());
            return;
        }
        selection = std::move(*target);
    }
    auto event = read_argument<EventName>(invocation, "event");
    if (!event) {
        invocation.reject(event.error());
        return;
    }
    auto payload = read_optional_argument<nlohmann::json>(invocation, "payload");
    if (!payload) {
        invocation.reject(payload.error());
        return;
    }
    auto emitted = m_emitter.emit(event->text, payload->value_or(nullptr), selection);
    if (!emitted) {
        invocation.reject(emitted.error());
        return;
    }
    invocation.resolve(nullptr);
}

} // namespace quilmare::host
