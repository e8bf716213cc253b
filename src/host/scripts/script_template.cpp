/*
 * Scans a script left to right for `__TEMPLATE_<name>__` words, copying the text between them and
 * splicing in each value's JSON text. A single pass means inserted values are never scanned
 * themselves.
 */
#include "host/scripts/script_template.h"

namespace quilmare::host {
namespace {

constexpr std::string_view k_prefix = "__TEMPLATE_";
constexpr std::string_view k_suffix = "__";

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

Result<std::string> render_script_template(std::string_view text, const nlohmann::json& values) {
    if (!values.is_object())
        return make_error("script template values must be a JSON object");

    std::string rendered;
    rendered.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t start = text.find(k_prefix, position);
        if (start == std::string_view::npos)
            break;
        std::size_t end = start + k_prefix.size();
        // The name scan also swallows the suffix underscores: for "__TEMPLATE_sep__;" the word is
        // "sep__" and the name "sep"; "__TEMPLATE_a___" gives the name "a_".
        while (end < text.size() && is_name_character(text[end]))
            ++end;
        std::string_view word = text.substr(start + k_prefix.size(), end - start - k_prefix.size());
        // A bare "__" or a word not ending in "__" is kept as text; "__TEMPLATE_X" is an example,
        // since upper case stops the scan at once.
        if (word.size() <= k_suffix.size() || !word.ends_with(k_suffix)) {
            // Not a placeholder after all; keep the text and look further on.
            rendered.append(text.substr(position, end - position));
            position = end;
            continue;
        }
        std::string name(word.substr(0, word.size() - k_suffix.size()));
        auto value = values.find(name);
        if (value == values.end())
            return make_error("no value for script template placeholder " + name);

        rendered.append(text.substr(position, start - position));
        // Compact output with non-ASCII escaped and invalid UTF-8 replaced instead of throwing;
        // the value "/" becomes the literal "\"/\"".
        rendered.append(value->dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
        position = end;
    }
    rendered.append(text.substr(position));
    return rendered;
}

} // namespace quilmare::host
