#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quilmare::host {

// The media type that the leading bytes of `content` announce through a
// well-known file signature (images, audio, video, archives, documents, fonts,
// executables and a few text formats), or nothing when none matches. A byte
// order mark alone only says "text/plain"; callers that know better, such as
// the path of the asset, should prefer their own answer then.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content);

// Whether `content` opens like an HTML document: optional white space (tab,
// line feed, form feed, carriage return, space), then one of the usual opening
// tags or a comment in any letter case, immediately followed by a space or ">".
bool looks_like_html(std::span<const std::uint8_t> content);

} // namespace quilmare::host
