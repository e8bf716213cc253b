#include "manifest/asset_provider.h"

#include "platform/glib_ptr.h"

#include <glib.h>

namespace quilmare::manifest {

std::string asset_key(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    // GLib ends the text at a NUL byte, which is valid UTF-8 all the same and so
    // stays in the key: each run between NUL bytes is made valid on its own.
    for (std::size_t start = 0;;) {
        std::size_t end = path.find('\0', start);
        std::string_view run =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        GCharPtr valid(g_utf8_make_valid(run.data(), static_cast<gssize>(run.size())));
        key += valid.get();
        if (end == std::string_view::npos)
            break;
        key += '\0';
        start = end + 1;
    }
    if (key.empty() || key.front() != '/')
        key.insert(key.begin(), '/');
    return key;
}

} // namespace quilmare::manifest
