#pragma once

#include "platform/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quilmare::host {

// Fills in a page script's placeholders. A placeholder is written in the script
// as an identifier `__TEMPLATE_<name>__` (name: lower-case letters, digits and
// underscores), so the unfilled script is still valid JavaScript and can be
// linted; it is replaced by the JSON text of `values[name]`, which is a script
// literal of the same value. Non-ASCII characters are escaped, so the result is
// plain ASCII whatever the values hold. Replacements are not scanned again.
//
// `values` must be a JSON object; a placeholder without a value is an error,
// naming the placeholder.
Result<std::string> render_script_template(std::string_view text, const nlohmann::json& values);

} // namespace quilmare::host
