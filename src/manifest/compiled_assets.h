#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quilmare::manifest {

// One asset as the build stores it in the program image: its key and its
// Brotli stream.
struct CompiledAsset {
    std::string_view key;
    std::span<const std::uint8_t> stored;
};

// The assets compiled into the program. The definition is generated at build
// time from src/manifest/assets by the asset packer in tools/.
std::span<const CompiledAsset> compiled_assets();

} // namespace quilmare::manifest
