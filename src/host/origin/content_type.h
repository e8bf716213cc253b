#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quilmare::host {

// The content type that an asset path's extension names: the text after the
// last "." (the whole path when it has none), compared case-sensitively, with
// "text/html" for anything the table does not know.
std::string_view content_type_for_path(std::string_view path);

// The content type to serve `body` under for the request path `path`: a known
// file signature of the body decides, except for paths ending in ".svg" (an SVG
// image is XML text and would otherwise be taken for something else) and for a
// signature that says no more than "text/plain"; then the path decides.
std::string_view choose_content_type(std::span<const std::uint8_t> body, std::string_view path);

} // namespace quilmare::host
