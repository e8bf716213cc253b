#pragma once

#include <cstdint>
#include <span>

namespace quilmare::manifest {

// The icon of every window created without one of its own: RGBA, 8 bits per
// channel, alpha not premultiplied, rows from top to bottom. The pixels stay in
// the program image; a consumer that needs to own them takes a copy.
struct DefaultWindowIcon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The program's icon. The definition is generated at build time by the icon
// tool in tools/, which also draws the package icons in icons/ from the same
// mark.
const DefaultWindowIcon& default_window_icon();

} // namespace quilmare::manifest
