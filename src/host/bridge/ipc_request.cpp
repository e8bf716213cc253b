/*
 * Turns a request of the `ipc` scheme into a BridgeRequest, or into a response that answers it at
 * once. accept_ipc_request first screens the method and the web view. parse_ipc_request then
 * reads, in a fixed order, the Content-Type, the invoke key, the Origin, the callback and error
 * identifiers, and last the body. It stops at the first failure, with text the page receives.
 * Header values go through text_header, which refuses a header that is absent or not text, each
 * with its own message. The command comes from the URI path alone, and the last Origin parsed is
 * kept for each thread.
 */
#include "host/bridge/ipc_request.h"

#include "host/bridge/bridge_header_names.h"
#include "host/bridge/decimal_id.h"
#include "host/bridge/ipc_response.h"
#include "host/bridge/json_error_text.h"
#include "platform/text_decoding.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quilmare::host {

namespace {

// Printable ASCII and horizontal tab: the bytes a header value may hold for us
// to read it as text. Anything else (control bytes, bytes above 0x7E) is
// refused, as a value that is not text.
bool is_visible_ascii(std::string_view value) {
    for (unsigned char c : value) {
        // The tab passes. Space (0x20) and tilde (0x7E) are the bounds, so DEL and every byte of a
        // multi-byte UTF-8 character fail.
        if (c != '\t' && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

// These are the token characters of HTTP field syntax: ASCII letters, digits and the fifteen
// listed symbols.
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Counts the leading token characters. The count is 0 for empty text or text that begins with any
// other character.
std::size_t token_length(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_token_char(text[n]))
        ++n;
    return n;
}

// Only spaces and tabs are stripped, from both ends.
std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The "type/subtype" of a media type (RFC 9110: type "/" subtype followed by
// parameters of token "=" token-or-quoted-string), as written; nothing when the
// text is not a media type. Empty parameters (";;", a trailing ";") are
// tolerated, as browsers write them.
std::optional<std::string_view> media_type_essence(std::string_view text) {
    text = trim_spaces(text);
    std::size_t type_len = token_length(text);
    // A type needs at least one token character and a '/' straight after it. The size test keeps
    // text[type_len] inside the text.
    if (type_len == 0 || type_len >= text.size() || text[type_len] != '/')
        return std::nullopt;
    std::size_t subtype_len = token_length(text.substr(type_len + 1));
    if (subtype_len == 0)
        return std::nullopt;
    // The essence keeps the case as written. For "Application/JSON; charset=utf-8" it is
    // "Application/JSON", and the loop then checks the parameter "charset" = "utf-8".
    std::string_view essence = text.substr(0, type_len + 1 + subtype_len);

    std::string_view rest = trim_spaces(text.substr(type_len + 1 + subtype_len));
    while (!rest.empty()) {
        if (rest.front() != ';')
            return std::nullopt;
        rest = trim_spaces(rest.substr(1));
        // An empty parameter from ";;" or a trailing ";" is skipped without reading a name.
        if (rest.empty() || rest.front() == ';')
            continue;
        std::size_t name_len = token_length(rest);
        if (name_len == 0 || name_len >= rest.size() || rest[name_len] != '=')
            return std::nullopt;
        rest.remove_prefix(name_len + 1);
        if (!rest.empty() && rest.front() == '"') {
            std::size_t i = 1;
            // A backslash skips the character after it, so \" does not close the string. A
            // backslash at the very end pushes i past the size, and the value is refused as
            // unterminated.
            while (i < rest.size() && rest[i] != '"')
                i += rest[i] == '\\' ? 2 : 1;
            if (i >= rest.size())
                return std::nullopt;
            rest.remove_prefix(i + 1);
        } else {
            std::size_t value_len = token_length(rest);
            if (value_len == 0)
                return std::nullopt;
            rest.remove_prefix(value_len);
        }
        rest = trim_spaces(rest);
    }
    return essence;
}


// The two messages for one header: one when it is absent, one when its value is not text.
struct HeaderTexts {
    std::string_view missing;
    std::string_view not_text;
};

// The value of a header that must be present and readable as text.
Result<std::string_view> text_header(const HeaderList& headers, std::string_view name,
                                     const HeaderTexts& texts) {
    const std::string* value = headers.find(name);
    if (!value)
        return make_error(std::string(texts.missing));
    if (!is_visible_ascii(*value))
        return make_error(std::string(texts.not_text));
    return std::string_view(*value);
}

Result<std::uint32_t> callback_header_value(const HeaderList& headers, std::string_view name,
                                            const HeaderTexts& texts,
                                            std::string_view not_numeric) {
    auto value = text_header(headers, name, texts);
    if (!value)
        return make_error(value.error());
    // "+5" gives 5. "-1", "5 " and "4294967296" get the not-numeric message, not the not-text one.
    auto id = parse_decimal_u32(*value);
    if (!id)
        return make_error(std::string(not_numeric));
    return *id;
}

// Every call of a document sends the same Origin, so the last one parsed on
// this thread is kept: a repeat then costs a comparison instead of a URL parse.
Result<Url> parse_origin(std::string_view text) {
    thread_local std::string last_text;
    thread_local std::optional<Url> last_url;
    // Only successful parses are kept. A failing Origin is parsed again on each call, and a
    // different valid origin replaces the kept one.
    if (last_url && text == last_text)
        return *last_url;
    auto url = parse_url(text);
    if (url) {
        last_text = text;
        last_url = *url;
    }
    return url;
}

} // namespace

std::string command_from_ipc_uri(std::string_view uri) {
    std::string_view rest = uri;
    if (auto colon = rest.find(':'); colon != std::string_view::npos)
        rest.remove_prefix(colon + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // Drops the authority up to the first '/', '?' or '#'. When none follows, everything after
        // "//" is dropped and the command is empty.
        rest.remove_prefix(std::min(rest.find_first_of("/?#"), rest.size()));
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    // Decoding happens after the query and fragment are cut off. So an encoded "%3F" stays in the
    // command instead of starting a query.
    return repaired_utf8(percent_decode(rest));
}

Result<BridgeRequest> parse_ipc_request(IpcHttpRequest request) {
    std::string command = command_from_ipc_uri(request.uri);

    // A type that is absent or unreadable means bytes; the text as sent is kept
    // to name a type that has no reader.
    constexpr std::string_view octet_stream_type = "application/octet-stream";
    constexpr std::string_view json_type = "application/json";
    std::string_view media_type = octet_stream_type;
    // A Content-Type that is not text falls back to bytes. A readable one that is not a media type
    // is refused as unknown.
    if (const std::string* content_type = request.headers.find("Content-Type");
        content_type && is_visible_ascii(*content_type)) {
        auto essence = media_type_essence(*content_type);
        if (!essence)
            return make_error("unknown content type");
        media_type = *essence;
    }

    auto invoke_key = text_header(
        request.headers, invoke_key_header,
        {"missing Shell-Invoke-Key header", "Shell invoke key header value must be a string"});
    if (!invoke_key)
        return make_error(invoke_key.error());
    // The key is copied so that the request owns it apart from the header list, which later moves
    // into the request.
    std::string key(*invoke_key);

    auto origin = text_header(request.headers, "Origin",
                              {"missing Origin header", "Origin header value must be a string"});
    if (!origin)
        return make_error(origin.error());
    auto url = parse_origin(*origin);
    if (!url)
        return make_error("Origin header is not a valid URL");

    auto callback = callback_header_value(
        request.headers, callback_header,
        {"missing Shell-Callback header", "Shell callback header value must be a string"},
        "Shell callback header value must be a numeric string");
    if (!callback)
        return make_error(callback.error());

    auto error = callback_header_value(
        request.headers, error_header,
        {"missing Shell-Error header", "Shell error header value must be a string"},
        "Shell error header value must be a numeric string");
    if (!error)
        return make_error(error.error());

    std::optional<BridgeBody> body;
    // Media type names compare without regard to case.
    if (header_name_equals(media_type, octet_stream_type)) {
        body = BridgeBody::from_bytes(std::move(request.body));
    } else if (header_name_equals(media_type, json_type)) {
        try {
            // An empty JSON body reads as an empty object. Otherwise a parse failure returns the
            // library's message without its bracketed identifier.
            body =
                BridgeBody::from_json(request.body.empty() ? nlohmann::json::object()
                                                           : nlohmann::json::parse(request.body));
        } catch (const nlohmann::json::exception& e) {
            return make_error(json_error_text(e));
        }
    } else {
        // The type is named as written. "text/plain" gives "content type text/plain is not
        // implemented".
        return make_error("content type " + std::string(media_type) + " is not implemented");
    }

    return BridgeRequest{std::move(command), *callback,        *error,
                         std::move(*url),    std::move(*body), std::move(request.headers),
                         std::move(key)};
}

IpcAcceptance accept_ipc_request(IpcHttpRequest request, WebViewPresence webview) {
    // The method compares with exact case. Preflight comes before the web view check, so it is
    // answered even when the view is gone.
    if (request.method == "OPTIONS")
        return ipc_preflight_response();
    if (request.method != "POST")
        return ipc_method_not_allowed_response();
    if (webview == WebViewPresence::Gone)
        return ipc_webview_gone_response();
    auto parsed = parse_ipc_request(std::move(request));
    if (!parsed)
        return ipc_parse_failure_response(parsed.error());
    // Moves the parsed request into the variant. Its presence tells the caller to dispatch.
    return std::move(parsed).value();
}

} // namespace quilmare::host
