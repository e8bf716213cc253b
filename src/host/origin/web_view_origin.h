#pragma once

#include <string>
#include <string_view>

namespace quilmare::host {

// The origin text of a web view, fixed from its start URL: the scheme, "://",
// the host, and ":" with the port when the URL names one other than the
// scheme's default. A data URL, a URL without a host and text that is not an
// absolute URL give "null", as an opaque origin is written.
std::string web_view_origin(std::string_view start_url);

} // namespace quilmare::host
