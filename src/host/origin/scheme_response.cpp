/*
 * Finds response headers by name, folding only ASCII letters to lower case. Other bytes must match
 * exactly, and names of different lengths never match.
 */
#include "host/origin/scheme_response.h"

#include <algorithm>

namespace quilmare::host {

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

} // namespace

std::optional<std::string_view> SchemeResponse::header(std::string_view name) const {
    // Linear scan in sending order, so a repeated header yields its first value.
    for (const auto& [key, value] : headers) {
        if (equal_ignoring_ascii_case(key, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

} // namespace quilmare::host
