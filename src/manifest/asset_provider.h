#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::manifest {

// The content of the application's own origin, by asset key.
class AssetProvider {
  public:
    virtual ~AssetProvider() = default;
    // The asset's bytes, decoded into a fresh buffer, or nothing for a key that
    // matches no entry byte for byte.
    virtual std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const = 0;
};

// The asset key of a path: a path that begins with "/" unchanged, any other
// with "/" put in front; invalid UTF-8 becomes U+FFFD; nothing else changes.
std::string asset_key(std::string_view path);

} // namespace quilmare::manifest
