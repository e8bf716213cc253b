#pragma once

#include <string_view>

namespace quilmare::host {

// Header names that the page bridge and the host exchange. Pages written against
// the bridge depend on these exact names.
inline constexpr std::string_view callback_header = "Shell-Callback";
inline constexpr std::string_view error_header = "Shell-Error";
inline constexpr std::string_view invoke_key_header = "Shell-Invoke-Key";
inline constexpr std::string_view response_header = "Shell-Response";
inline constexpr std::string_view channel_id_header = "Shell-Channel-Id";

} // namespace quilmare::host
