#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmare {

// Decodes "%XX" escapes; a "%" that is not followed by two hex digits stays as
// it is. The result may hold any bytes.
std::string percent_decode(std::string_view text);

// `text` with every maximal ill-formed UTF-8 subsequence replaced by one U+FFFD,
// as browsers decode; NUL bytes are valid and stay. Nothing when `text` is valid
// already, which then needs no copy.
std::optional<std::string> repaired_utf8_if_needed(std::string_view text);

// The same, always as a string.
std::string repaired_utf8(std::string_view text);

} // namespace quilmare
