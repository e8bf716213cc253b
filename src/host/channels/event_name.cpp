/*
 * Checks event names against the character rule and decodes them as command arguments.
 */
#include "host/channels/event_name.h"

#include <glib.h>

namespace quilmare::host {

namespace {

bool is_ascii_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

} // namespace

bool is_valid_event_name(std::string_view name) {
    const char* p = name.data();
    const char* end = p + name.size();
    // Most names are ASCII; only the rest needs decoding.
    while (p < end && static_cast<unsigned char>(*p) < 0x80) {
        if (!is_ascii_name_char(*p))
            return false;
        ++p;
    }
    // An empty name passes here as valid.
    if (p == end)
        return true;
    // Invalid UTF-8 rejects the name. The loop below needs valid sequences to step with
    // g_utf8_next_char.
    if (!g_utf8_validate_len(p, static_cast<gsize>(end - p), nullptr))
        return false;
    for (; p < end; p = g_utf8_next_char(p)) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            if (!is_ascii_name_char(*p))
                return false;
        } else if (!g_unichar_isalnum(g_utf8_get_char(p))) {
            return false;
        }
    }
    return true;
}

Result<EventName> ArgumentDecoder<EventName>::decode(const nlohmann::json& value) {
    auto text = ArgumentDecoder<std::string>::decode(value);
    if (!text)
        return make_error(text.error());
    // A string that breaks the rule gets the fixed reason, without the name in it.
    if (!is_valid_event_name(*text))
        return make_error(std::string(invalid_event_name_reason));
    return EventName{std::move(*text)};
}

} // namespace quilmare::host
