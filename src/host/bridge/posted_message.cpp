/*
 * Reads a message that a page posts as JSON text into a PostedMessage, and turns it into a
 * BridgeRequest. parse_posted_message checks the fields in a fixed order: cmd, callback, error,
 * payload, options, then the invoke key. The first failure is returned as text. Fields are read
 * through member, string_member and callback_member; options_member handles the optional options
 * object and checks that each header could be written into an HTTP request. posted_message_request
 * takes the URL from the page's current URI, not from the message.
 */
#include "host/bridge/posted_message.h"

#include "host/bridge/bridge_response.h"
#include "host/bridge/json_error_text.h"
#include "host/bridge/json_u32.h"

#include <optional>

namespace quilmare::host {

namespace {

std::string missing_field_text(std::string_view name) {
    return "missing field `" + std::string(name) + "`";
}

std::string invalid_type_text(std::string_view name, std::string_view expected) {
    return "invalid type for field `" + std::string(name) + "`: expected " + std::string(expected);
}

// A header name must be an HTTP token, since the request it ends up in could
// otherwise not be written.
bool is_valid_header_name(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        // This is the same token set that HTTP uses for field names.
        bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        if (!token)
            return false;
    }
    return true;
}

// Control bytes other than the tab, and DEL, cannot appear in an HTTP field
// value; bytes above 0x7F can (as obsolete text), so UTF-8 values pass.
bool is_valid_header_value(std::string_view value) {
    for (unsigned char c : value) {
        // UTF-8 text such as "é" (C3 A9) passes. A line feed or DEL is refused.
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

// It is only ever called on values already checked to be objects. An absent key gives null.
const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

Result<std::string> string_member(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* value = member(object, name);
    if (!value)
        return make_error(missing_field_text(name));
    if (!value->is_string())
        return make_error(invalid_type_text(name, "a string"));
    // A number or null is refused as the wrong type, not turned into text.
    return value->get<std::string>();
}

Result<std::uint32_t> callback_member(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* value = member(object, name);
    if (!value)
        return make_error(missing_field_text(name));
    // json_u32 accepts 7 but refuses -1, 1.5, "7" and 4294967296, so no wrapped or cut value names
    // another callback.
    auto id = json_u32(*value);
    if (!id)
        return make_error(invalid_type_text(name, "an unsigned 32-bit number"));
    return *id;
}

struct Options {
    HeaderList headers;
    bool custom_protocol_ipc_blocked = false;
};

Result<Options> options_member(const nlohmann::json& object) {
    Options options;
    const nlohmann::json* value = member(object, "options");
    // An absent or null options field gives no headers and leaves custom-protocol IPC unblocked.
    if (!value || value->is_null())
        return options;
    if (!value->is_object())
        return make_error(invalid_type_text("options", "an object or null"));

    if (const nlohmann::json* headers = member(*value, "headers"); headers && !headers->is_null()) {
        if (!headers->is_object())
            return make_error(invalid_type_text("headers", "an object"));
        for (const auto& [name, header_value] : headers->items()) {
            if (!header_value.is_string())
                return make_error("invalid type for header `" + name + "`: expected a string");
            const auto& text = header_value.get_ref<const std::string&>();
            // The refusal message quotes both the name and the value that failed.
            if (!is_valid_header_name(name) || !is_valid_header_value(text))
                return make_error("invalid header `" + name + "` `" + text + "`");
            options.headers.append(name, text);
        }
    }

    if (const nlohmann::json* blocked = member(*value, "customProtocolIpcBlocked");
        blocked && !blocked->is_null()) {
        if (!blocked->is_boolean())
            return make_error(invalid_type_text("customProtocolIpcBlocked", "a boolean"));
        // A null value keeps the default false, as an absent one does.
        options.custom_protocol_ipc_blocked = blocked->get<bool>();
    }
    return options;
}

} // namespace

Result<PostedMessage> parse_posted_message(std::string_view text) {
    nlohmann::json value;
    try {
        // A text that is not JSON is refused with the library's message, stripped of its
        // identifier.
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return make_error(json_error_text(e));
    }
    // An array, string or number at the top level is refused before any field is read.
    if (!value.is_object())
        return make_error("invalid type: expected a message object");

    auto command = string_member(value, "cmd");
    if (!command)
        return make_error(command.error());
    auto callback = callback_member(value, "callback");
    if (!callback)
        return make_error(callback.error());
    auto error = callback_member(value, "error");
    if (!error)
        return make_error(error.error());
    auto payload = value.find("payload");
    // Only presence is required. Any JSON value, null included, is accepted as the payload.
    if (payload == value.end())
        return make_error(missing_field_text("payload"));
    auto options = options_member(value);
    if (!options)
        return make_error(options.error());
    auto invoke_key = string_member(value, "__SHELL_INVOKE_KEY__");
    if (!invoke_key)
        return make_error(invoke_key.error());

    // The payload is moved out of the parsed object, which is not used after this.
    return PostedMessage{std::move(*command),
                         *callback,
                         *error,
                         std::move(*payload),
                         std::move(options->headers),
                         options->custom_protocol_ipc_blocked,
                         std::move(*invoke_key)};
}

Result<BridgeRequest> posted_message_request(PostedMessage message, std::string_view current_uri) {
    // A current URI that does not parse fails the request with the URL parser's error.
    auto url = parse_url(current_uri);
    if (!url)
        return make_error(url.error());
    return BridgeRequest{std::move(message.command),
                         message.callback,
                         message.error,
                         std::move(*url),
                         BridgeBody::from_json(std::move(message.payload)),
                         std::move(message.headers),
                         std::move(message.invoke_key)};
}

std::string console_error_script(std::string_view message) {
    // The message is passed as JSON string text, which a script reads as a string literal.
    return "console.error(" + to_json_text(nlohmann::json(std::string(message))) + ")";
}

} // namespace quilmare::host
