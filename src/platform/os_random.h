#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/result.h"

namespace quilmare {

// Fills `out` from the operating system's cryptographic random source
// (getrandom(2)), retrying interrupted and short reads.
Result<std::monostate> fill_os_random(std::span<std::uint8_t> out);

} // namespace quilmare
