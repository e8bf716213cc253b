#pragma once

#include "host/dispatch/argument_reader.h"
#include "platform/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quilmare::host {

// Where an event goes, or which events a listener wants. Written as JSON with
// `kind` and, for the labelled kinds, `label`.
//
// A listener records the target it was registered with; an emission names a
// target selection. The same type serves both, and selection_accepts decides
// which recorded targets a selection reaches:
//
//   selection        reaches listeners whose target is
//   Any              anything
//   App              App
//   AnyLabel L       Window L, Webview L, WebviewWindow L, AnyLabel L
//   Window L         Window L, WebviewWindow L, AnyLabel L
//   Webview L        Webview L, WebviewWindow L, AnyLabel L
//   WebviewWindow L  Window L, Webview L, WebviewWindow L, AnyLabel L
//
// and every selection reaches listeners whose target is Any, since such a
// listener asked for the event whoever it is sent to. A WebviewWindow is a
// window and its web view under one label, so it meets both a window and a
// web view of that label; AnyLabel, on either side, meets every labelled kind
// with that label. App is the application itself and meets only App.
struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
    Kind kind = Kind::Any;
    // Empty for Any and App.
    std::string label;

    static EventTarget any() { return {Kind::Any, {}}; }
    static EventTarget app() { return {Kind::App, {}}; }
    static EventTarget any_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
    static EventTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
    static EventTarget webview(std::string label) { return {Kind::Webview, std::move(label)}; }
    static EventTarget webview_window(std::string label) {
        return {Kind::WebviewWindow, std::move(label)};
    }

    bool has_label() const { return kind != Kind::Any && kind != Kind::App; }
    bool operator==(const EventTarget&) const = default;
};

nlohmann::json to_json(const EventTarget& target);

// Reads { kind, label }; the label is required for the labelled kinds and
// ignored for the others.
Result<EventTarget> event_target_from_json(const nlohmann::json& value);

template <> struct ArgumentDecoder<EventTarget> {
    static Result<EventTarget> decode(const nlohmann::json& value) {
        return event_target_from_json(value);
    }
};

// Whether an emission to `selection` reaches a listener recorded with
// `listener` (the table above).
bool selection_accepts(const EventTarget& selection, const EventTarget& listener);

// Whether a listener recorded with `listener` targets the window `window_label`:
// a Window, WebviewWindow or AnyLabel target with that label. A listener for
// any target is not counted, so a page that listens to everything does not
// keep windows from closing.
bool targets_window(const EventTarget& listener, std::string_view window_label);

} // namespace quilmare::host
