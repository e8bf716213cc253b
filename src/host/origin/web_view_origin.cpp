#include "host/origin/web_view_origin.h"

#include "platform/url.h"

namespace quilmare::host {

std::string web_view_origin(std::string_view start_url) {
    auto url = parse_url(start_url);
    if (!url || url->scheme == "data" || url->host.empty())
        return "null";
    std::string origin = url->scheme + "://";
    // An IPv6 literal is written in brackets, as in the URL itself.
    if (url->host.find(':') != std::string::npos)
        origin += "[" + url->host + "]";
    else
        origin += url->host;
    if (url->port)
        origin += ":" + std::to_string(*url->port);
    return origin;
}

} // namespace quilmare::host
