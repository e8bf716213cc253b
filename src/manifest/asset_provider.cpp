/*
 * Turns paths into asset keys: "a.js" becomes "/a.js", "" becomes "/".
 */
#include "manifest/asset_provider.h"

#include "platform/text_decoding.h"

namespace quilmare::manifest {

std::string asset_key(std::string_view path) {
    std::string key = repaired_utf8(path);
    if (key.empty() || key.front() != '/')
        key.insert(key.begin(), '/');
    return key;
}

} // namespace quilmare::manifest
