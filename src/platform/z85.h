#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quilmare {

// Z85 (ZeroMQ RFC 32): every 4 bytes, read big-endian, become 5 characters of
// the 85-character alphabet, most significant first. The input length must be a
// multiple of 4; anything else gives no encoding.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// True when `c` is one of the 85 characters of the alphabet.
bool is_z85_character(char c);

} // namespace quilmare
