#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quilmare::host {

// An identifier written in decimal, as pages send callback, channel and data
// identifiers: digits with an optional leading "+", fitting in 32 bits without
// sign. Anything else (empty text, a sign "-", spaces, 4294967296) is none.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

} // namespace quilmare::host
