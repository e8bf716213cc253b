#include "host/bridge/callback_script.h"

#include "host/bridge/bridge_response.h"
#include "host/bridge/json_validity.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace quilmare::host {

namespace {

constexpr std::string_view run_callback_prefix = "window.__SHELL_INTERNALS__.runCallback(";
constexpr std::string_view json_parse_open = "JSON.parse('";
constexpr std::string_view json_parse_close = "')";

// Characters that cannot stand as themselves inside a single-quoted script
// string. Backslash and apostrophe would end or change the literal; line feed
// and carriage return would end it with a syntax error. The last two can only
// be whitespace between JSON tokens, never inside a JSON string, so writing
// them as escapes gives `JSON.parse` the same text.
char escape_for(char c) {
    switch (c) {
    case '\\':
        return '\\';
    case '\'':
        return '\'';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    default:
        return 0;
    }
}

void append_json_script_value(std::string& out, std::string_view json_text) {
    bool structured = json_text.starts_with('{') || json_text.starts_with('[');
    if (json_text.size() <= json_parse_threshold || !structured) {
        out.append(json_text);
        return;
    }

    std::size_t escapes = 0;
    for (char c : json_text)
        escapes += escape_for(c) != 0;
    std::size_t length =
        json_parse_open.size() + json_text.size() + escapes + json_parse_close.size();
    if (length >= max_script_string_length) {
        out.append(json_text);
        return;
    }

    out.reserve(out.size() + length);
    out.append(json_parse_open);
    // Runs of plain characters are copied whole; escapes are rare.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < json_text.size(); ++i) {
        if (char escaped = escape_for(json_text[i])) {
            out.append(json_text.substr(run_start, i - run_start));
            out.push_back('\\');
            out.push_back(escaped);
            run_start = i + 1;
        }
    }
    out.append(json_text.substr(run_start));
    out.append(json_parse_close);
}

} // namespace

std::string run_callback_script(std::uint32_t callback, std::string_view value) {
    std::string id = std::to_string(callback);
    std::string script;
    script.reserve(run_callback_prefix.size() + id.size() + 2 + value.size() + 1);
    script.append(run_callback_prefix).append(id).append(", ").append(value).push_back(')');
    return script;
}

std::string json_script_value(std::string_view json_text) {
    std::string value;
    append_json_script_value(value, json_text);
    return value;
}

std::string page_callback_script(CallbackPair callbacks, std::string_view json_text) {
    if (auto problem = json_text_problem(json_text))
        return run_callback_script(callbacks.error, to_json_text(nlohmann::json(*problem)));
    // Built in place: large answers are the common reason to come here, and
    // each extra copy of them costs as much as the escaping.
    std::string id = std::to_string(callbacks.callback);
    std::string script;
    script.reserve(run_callback_prefix.size() + id.size() + 2 + json_text.size() +
                   json_parse_open.size() + json_parse_close.size() + 1);
    script.append(run_callback_prefix).append(id).append(", ");
    append_json_script_value(script, json_text);
    script.push_back(')');
    return script;
}

} // namespace quilmare::host
