#include "manifest/asset_provider.h"

#include <glib.h>

#include "platform/glib_ptr.h"

namespace quilmare::manifest {

std::string asset_key(std::string_view path) {
    GCharPtr valid(g_utf8_make_valid(path.data(), static_cast<gssize>(path.size())));
    std::string key(valid.get());
    if (key.empty() || key.front() != '/')
        key.insert(key.begin(), '/');
    return key;
}

} // namespace quilmare::manifest
