/*
 * Turns text into a Url with GLib's g_uri_parse, keeping percent-escapes encoded, lower-casing the
 * host and dropping a port equal to the scheme's default, then rebuilds the text field from those
 * normalised parts. default_port drives both the port check and the rule that a scheme with a
 * default port gets path "/" when its path is empty.
 */
#include "platform/url.h"

#include <algorithm>
#include <cctype>

#include "platform/glib_ptr.h"

namespace quilmare {

std::optional<int> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

Result<Url> parse_url(std::string_view text) {
    std::string owned(text);
    GErrorOut error;
    GUriPtr uri(g_uri_parse(owned.c_str(),
                            GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE |
                                      G_URI_FLAGS_HAS_PASSWORD),
                            error.out()));
    if (!uri)
        return make_error(error.message());

    Url url;
    url.scheme = g_uri_get_scheme(uri.get());
    if (const char* host = g_uri_get_host(uri.get()))
        url.host = host;
    std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int port = g_uri_get_port(uri.get());
    if (port >= 0 && port != default_port(url.scheme))
        url.port = port;
    url.path = g_uri_get_path(uri.get());
    if (url.path.empty() && default_port(url.scheme))
        url.path = "/";
    if (const char* query = g_uri_get_query(uri.get()))
        url.query = query;
    if (const char* fragment = g_uri_get_fragment(uri.get()))
        url.fragment = fragment;

    // Serialise from the normalised parts so that equal URLs compare equal.
    std::string serialised = url.scheme + ":";
    // Only a host decides whether "//" is written, so a URI without one, such as "mailto:x", is
    // serialised with no userinfo or port.
    if (g_uri_get_host(uri.get())) {
        serialised += "//";
        if (const char* userinfo = g_uri_get_userinfo(uri.get()))
            serialised += std::string(userinfo) + "@";
        // An IPv6 literal keeps its brackets in the serialised form.
        serialised += url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
        if (url.port)
            serialised += ":" + std::to_string(*url.port);
    }
    serialised += url.path;
    if (url.query)
        serialised += "?" + *url.query;
    if (url.fragment)
        serialised += "#" + *url.fragment;
    url.text = std::move(serialised);
    return url;
}

} // namespace quilmare
