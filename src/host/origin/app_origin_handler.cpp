#include "host/origin/app_origin_handler.h"

#include "host/origin/content_type.h"
#include "platform/text_decoding.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quilmare::host {

namespace {

constexpr std::string_view app_origin = "shell://localhost";
constexpr std::string_view index_page = "index.html";

// Builds the failure answer, echoing the request path in the plain-text body so the missing name
// is visible.
SchemeResponse not_found(const std::string& web_view_origin, std::string_view path) {
    SchemeResponse response;
    response.status = 500;
    response.headers = {{"Access-Control-Allow-Origin", web_view_origin},
                        {"Content-Type", "text/plain"}};
    std::string text = "asset not found: " + std::string(path);
    response.body.assign(text.begin(), text.end());
    return response;
}

} // namespace

std::string app_origin_request_path(std::string_view request_uri) {
    std::string_view uri = request_uri.substr(0, request_uri.find_first_of("?#"));
    std::string_view path = uri.starts_with(app_origin) ? uri.substr(app_origin.size()) : "";
    if (path.ends_with('/'))
        path.remove_suffix(1);

    std::string decoded = percent_decode(path);
    if (auto repaired = repaired_utf8_if_needed(decoded))
        decoded = std::move(*repaired);

    if (decoded.empty())
        return std::string(index_page);
    if (decoded.front() == '/')
        decoded.erase(0, 1);
    return decoded;
}

AppOriginHandler::AppOriginHandler(std::string web_view_origin,
                                   const manifest::AssetProvider& assets)
    : m_web_view_origin(std::move(web_view_origin)), m_assets(&assets) {}

SchemeResponse AppOriginHandler::respond(std::string_view request_uri) const {
    const std::string path = app_origin_request_path(request_uri);

    // The path as written, then as a page without its extension, then as a
    // directory with an index page, and at last the application's index page.
    // Keys are formed only when needed: the first usually hits.
    auto candidate = [&path](int step) {
        switch (step) {
        case 0:
            return path;
        case 1:
            return path + ".html";
        case 2:
            return path + "/index.html";
        default:
            return std::string(index_page);
        }
    };
    std::optional<std::vector<std::uint8_t>> asset;
    std::string final_key;
    // Stops at the first step that yields an asset, so final_key then holds the key that was
    // found.
    for (int step = 0; step < 4 && !asset; ++step) {
        final_key = manifest::asset_key(candidate(step));
        asset = m_assets->lookup(final_key);
    }
    if (!asset)
        return not_found(m_web_view_origin, path);

    SchemeResponse response;
    response.body = std::move(*asset);
    // Only keys ending in ".html" are repaired; every other asset is served byte for byte.
    if (final_key.ends_with(".html")) {
        std::string_view text(reinterpret_cast<const char*>(response.body.data()),
                              response.body.size());
        if (auto repaired = repaired_utf8_if_needed(text))
            response.body.assign(repaired->begin(), repaired->end());
    }
    // Uses the request path rather than final_key. For the path "docs" served from
    // "docs/index.html", a failed sniff falls back to the extension "docs", which is unknown and
    // yields "text/html".
    response.headers = {
        {"Access-Control-Allow-Origin", m_web_view_origin},
        {"Content-Type", std::string(choose_content_type(response.body, path))},
    };
    return response;
}

} // namespace quilmare::host
