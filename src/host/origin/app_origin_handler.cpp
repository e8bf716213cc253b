#include "host/origin/app_origin_handler.h"

#include "host/origin/content_type.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quilmare::host {

namespace {

constexpr std::string_view app_origin = "shell://localhost";
constexpr std::string_view index_page = "index.html";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence that starts at `text[at]`, or 0
// when the bytes there are not one. On failure `*bad` receives how many bytes
// form the maximal ill-formed prefix, which is replaced by a single U+FFFD as
// Unicode recommends (and as browsers decode).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t* bad) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= continuation; ++i) {
        bool in_range = at + i < text.size() && byte(at + i) >= (i == 1 ? low : 0x80) &&
                        byte(at + i) <= (i == 1 ? high : 0xBF);
        if (!in_range) {
            *bad = i;
            return 0;
        }
    }
    return continuation + 1;
}

// `text` as valid UTF-8, or nothing when it is valid already (the common case,
// which then needs no copy).
std::optional<std::string> repaired_utf8(std::string_view text) {
    std::size_t at = 0;
    std::size_t bad = 0;
    while (at < text.size()) {
        std::size_t length = utf8_sequence_length(text, at, &bad);
        if (length == 0)
            break;
        at += length;
    }
    if (at == text.size())
        return std::nullopt;

    std::string repaired(text.substr(0, at));
    while (at < text.size()) {
        std::size_t length = utf8_sequence_length(text, at, &bad);
        if (length == 0) {
            repaired += replacement_character;
            at += bad;
        } else {
            repaired.append(text.substr(at, length));
            at += length;
        }
    }
    return repaired;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A "%" that is not followed by two hex digits stays as written.
std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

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
    if (auto repaired = repaired_utf8(decoded))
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
    for (int step = 0; step < 4 && !asset; ++step) {
        final_key = manifest::asset_key(candidate(step));
        asset = m_assets->lookup(final_key);
    }
    if (!asset)
        return not_found(m_web_view_origin, path);

    SchemeResponse response;
    response.body = std::move(*asset);
    if (final_key.ends_with(".html")) {
        std::string_view text(reinterpret_cast<const char*>(response.body.data()),
                              response.body.size());
        if (auto repaired = repaired_utf8(text))
            response.body.assign(repaired->begin(), repaired->end());
    }
    response.headers = {
        {"Access-Control-Allow-Origin", m_web_view_origin},
        {"Content-Type", std::string(choose_content_type(response.body, path))},
    };
    return response;
}

} // namespace quilmare::host
