#include "platform/text_decoding.h"

namespace quilmare {
namespace {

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

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// `text` as valid UTF-8, or nothing when it is valid already (the common case,
// which then needs no copy).
std::optional<std::string> repaired_utf8_if_needed(std::string_view text) {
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


std::string repaired_utf8(std::string_view text) {
    if (auto repaired = repaired_utf8_if_needed(text))
        return std::move(*repaired);
    return std::string(text);
}

} // namespace quilmare
