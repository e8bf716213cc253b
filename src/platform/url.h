#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quilmare {

// An absolute URL, parsed once. Scheme and host are lower case; the port is
// absent when the text names none or names the scheme's default.
struct Url {
    std::string scheme;
    std::string host;
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    std::string text; // the serialised URL

    bool operator==(const Url&) const = default;
};

// The one place where text becomes a URL. Relative references and text that is
// not a URL are refused with the parser's reason.
Result<Url> parse_url(std::string_view text);

// The default port of a special scheme (http 80, https 443, ws 80, wss 443,
// ftp 21), if it has one.
std::optional<int> default_port(std::string_view scheme);

} // namespace quilmare
