/*
 * Converts EventTarget to and from JSON and decides which recorded listener targets an emission
 * selection reaches. kind_names is the single table of kind spellings, used both to write and to
 * read `kind`. selection_accepts settles Any first, then App, then compares labels and the
 * labelled kinds. targets_window counts only listeners tied to a window label.
 */
#include "host/channels/event_target.h"

#include <array>
#include <utility>

namespace quilmare::host {

namespace {

using Kind = EventTarget::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> kind_names = {{
    {Kind::Any, "Any"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::App, "App"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

std::string_view kind_name(Kind kind) {
    for (const auto& [k, name] : kind_names) {
        if (k == kind)
            return name;
    }
    // Every enumerator is in the table, so this fallback is reached only for a Kind value outside
    // the enumeration.
    return "Any";
}

// Whether a selection of kind `selection` reaches a listener of kind
// `listener` that carries the same label.
bool labelled_kinds_meet(Kind selection, Kind listener) {
    // The caller has already compared labels, so AnyLabel on either side only needs a labelled
    // kind on the other.
    if (selection == Kind::AnyLabel || listener == Kind::AnyLabel)
        return true;
    switch (selection) {
    case Kind::Window:
        return listener == Kind::Window || listener == Kind::WebviewWindow;
    case Kind::Webview:
        return listener == Kind::Webview || listener == Kind::WebviewWindow;
    case Kind::WebviewWindow:
        return listener == Kind::Window || listener == Kind::Webview ||
               listener == Kind::WebviewWindow;
    // Any and App never reach here from selection_accepts, which settles them first.
    default:
        return false;
    }
}

} // namespace

nlohmann::json to_json(const EventTarget& target) {
    nlohmann::json value = {{"kind", kind_name(target.kind)}};
    // Any and App are written with `kind` alone.
    if (target.has_label())
        value["label"] = target.label;
    return value;
}

Result<EventTarget> event_target_from_json(const nlohmann::json& value) {
    if (!value.is_object())
        return make_error("invalid type: expected an event target object");
    auto kind_member = value.find("kind");
    if (kind_member == value.end())
        return make_error("missing field `kind`");
    if (!kind_member->is_string())
        return make_error("invalid type for field `kind`: expected a string");
    const auto& name = kind_member->get_ref<const std::string&>();

    EventTarget target;
    bool known = false;
    // The comparison is exact and case-sensitive, so "window" is an unknown variant.
    for (const auto& [kind, kind_text] : kind_names) {
        if (kind_text == name) {
            target.kind = kind;
            known = true;
        }
    }
    if (!known)
        return make_error("unknown variant `" + name +
                          "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
                          "`WebviewWindow`");
    // Any and App return without reading `label`, so {"kind":"App","label":"x"} yields an empty
    // label.
    if (!target.has_label())
        return target;

    auto label = value.find("label");
    if (label == value.end())
        return make_error("missing field `label`");
    if (!label->is_string())
        return make_error("invalid type for field `label`: expected a string");
    target.label = label->get<std::string>();
    return target;
}

bool selection_accepts(const EventTarget& selection, const EventTarget& listener) {
    // Any wins before App is checked: an Any selection reaches an App listener, and an App
    // selection reaches an Any listener.
    if (selection.kind == Kind::Any || listener.kind == Kind::Any)
        return true;
    // App meets only App. For example, an App selection against a Window "main" listener gives
    // false.
    if (selection.kind == Kind::App || listener.kind == Kind::App)
        return selection.kind == listener.kind;
    // Example: a Window "main" selection against a Webview "main" listener has equal labels, but
    // labelled_kinds_meet(Window, Webview) is false, so that listener is not reached.
    return selection.label == listener.label && labelled_kinds_meet(selection.kind, listener.kind);
}

bool targets_window(const EventTarget& listener, std::string_view window_label) {
    // Webview, Any and App targets never count toward a window.
    bool window_kind = listener.kind == Kind::Window || listener.kind == Kind::WebviewWindow ||
                       listener.kind == Kind::AnyLabel;
    return window_kind && listener.label == window_label;
}

} // namespace quilmare::host
