#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace quilmare::host {

// A JSON number that is a whole number fitting in 32 bits without sign.
// Negative numbers and fractions are none, rather than being wrapped or cut to
// somebody else's identifier as a plain conversion would.
inline std::optional<std::uint32_t> json_u32(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number <= UINT32_MAX)
            return static_cast<std::uint32_t>(number);
    } else if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number >= 0 && number <= INT64_C(0xFFFFFFFF))
            return static_cast<std::uint32_t>(number);
    }
    return std::nullopt;
}

} // namespace quilmare::host
