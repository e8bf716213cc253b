#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilmare::host {

// The answer of a custom-scheme handler, in the form the engine glue hands to
// the web view: a status code, the headers in the order they are sent, and the
// body bytes. It carries no engine types so that handlers stay testable without
// a display.
struct SchemeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;

    // The value of the first header called `name`, or nothing. Names are
    // compared without regard to ASCII letter case because HTTP header names are
    // case-insensitive. The view points into this response.
    std::optional<std::string_view> header(std::string_view name) const;
};

} // namespace quilmare::host
