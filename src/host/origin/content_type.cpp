/*
 * Picks the content type for a served asset. choose_content_type asks the sniffer first and falls
 * back to an extension table through content_type_for_path.
 */
#include "host/origin/content_type.h"

#include "host/origin/content_sniffer.h"

#include <array>
#include <utility>

namespace quilmare::host {

namespace {

// Searched front to back by exact match; the declared count must change with the list.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types_by_extension = {{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

} // namespace

std::string_view content_type_for_path(std::string_view path) {
    std::string_view extension = path;
    // For "css/app.min.css" the extension is "css". For "LICENSE" the whole path is compared and,
    // being unknown, yields "text/html".
    if (auto dot = path.rfind('.'); dot != std::string_view::npos)
        extension = path.substr(dot + 1);
    for (const auto& [known, type] : types_by_extension) {
        if (extension == known)
            return type;
    }
    return "text/html";
}

std::string_view choose_content_type(std::span<const std::uint8_t> body, std::string_view path) {
    if (!path.ends_with(".svg")) {
        // A byte order mark only yields "text/plain", which is ignored here. So "app.css" opening
        // with one is still served as "text/css".
        if (auto sniffed = sniff_content_type(body); sniffed && *sniffed != "text/plain")
            return *sniffed;
    }
    return content_type_for_path(path);
}

} // namespace quilmare::host
