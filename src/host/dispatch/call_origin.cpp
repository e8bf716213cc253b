/*
 * Decides whether a caller's URL counts as the host's own content, by comparing it with the host's
 * origin, the base URL and the program's own schemes.
 */
#include "host/dispatch/call_origin.h"

#include <algorithm>

namespace quilmare::host {

Url host_origin_url() {
    // A constant that always parses.
    return parse_url("shell://localhost").value();
}

LocalOrigin::LocalOrigin(Url base_url, std::vector<std::string> app_schemes)
    : m_base_url(std::move(base_url)), m_app_schemes(std::move(app_schemes)) {}

LocalOrigin LocalOrigin::for_front_end(const manifest::FrontEndSource& source) {
    // A URL-kind source whose URL is absent also falls back to the host's origin.
    if (source.kind == manifest::FrontEndSource::Kind::Url && source.url)
        return LocalOrigin(*source.url);
    return LocalOrigin(host_origin_url());
}

CallOrigin LocalOrigin::classify(Url url) const {
    bool local = (url.scheme == "shell" && url.host == "localhost") ||
                 (url.scheme == m_base_url.scheme && url.host == m_base_url.host &&
                  url.port == m_base_url.port) ||
                 std::ranges::find(m_app_schemes, url.scheme) != m_app_schemes.end();
    if (local)
        return CallOrigin{CallOrigin::Kind::Local, {}};
    return CallOrigin{CallOrigin::Kind::Remote, std::move(url)};
}

} // namespace quilmare::host
