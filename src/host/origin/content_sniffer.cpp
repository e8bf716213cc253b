/*
 * Guesses a media type from leading bytes. sniff_content_type walks an ordered table of
 * signatures, each a predicate built from has_at byte comparisons at fixed offsets, and returns
 * the type of the first one that holds. The first row delegates to looks_like_html, which skips
 * white space and compares against upper-case tag openings without regard to letter case. Every
 * check first confirms that the bytes it reads exist, so empty or short content simply matches
 * nothing.
 */
#include "host/origin/content_sniffer.h"

#include <array>
#include <cstddef>

namespace quilmare::host {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Whether `content` holds `magic` byte for byte at `offset`.
bool has_at(Bytes content, std::size_t offset, std::string_view magic) {
    // The size test comes first and the subtraction after it, so offset plus length can never
    // overflow. With 10 bytes, offset 8 and "WEBP", only 2 bytes remain and the check fails.
    if (content.size() < offset || content.size() - offset < magic.size())
        return false;
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (content[offset + i] != static_cast<std::uint8_t>(magic[i]))
            return false;
    }
    return true;
}

// ISO base media files (MP4 and its relatives) name their kind with a brand
// after the "ftyp" box type.
bool has_brand(Bytes content, std::string_view brand) {
    // Only the four bytes right after "ftyp" are compared; brands further on are not read.
    return has_at(content, 4, "ftyp") && has_at(content, 8, brand);
}

// Matroska and WebM share the EBML header; WebM names its document type
// "webm" inside it, within the first few dozen bytes.
bool is_ebml(Bytes content) {
    return has_at(content, 0, "\x1A\x45\xDF\xA3");
}
bool is_webm(Bytes content) {
    if (!is_ebml(content))
        return false;
    // Scans offsets 4 to 63, and the first two-byte marker found decides. "webm" is expected three
    // bytes after the marker's start, past one byte that follows it.
    for (std::size_t offset = 4; offset < 64; ++offset) {
        if (has_at(content, offset, "\x42\x82"))
            return has_at(content, offset + 3, "webm");
    }
    return false;
}

// One table row: the type to report and the predicate over the whole content. Rows that share an
// opening rely on order. video/webm precedes video/x-matroska because every WebM file also passes
// is_ebml. The RIFF rows differ only at offset 8.
struct Signature {
    std::string_view type;
    bool (*matches)(Bytes);
};

// Checked in order; the first match wins, so a more specific signature comes
// before a more general one that shares its opening bytes.
constexpr std::array signatures = {
    // Text formats. HTML is the common case for the application origin.
    Signature{"text/html", [](Bytes c) { return looks_like_html(c); }},
    Signature{"text/xml", [](Bytes c) { return has_at(c, 0, "<?xml "); }},
    Signature{"text/x-shellscript", [](Bytes c) { return has_at(c, 0, "#!"); }},
    Signature{"text/plain", [](Bytes c) { return has_at(c, 0, "\xEF\xBB\xBF"); }},
    Signature{"text/plain",
              [](Bytes c) { return has_at(c, 0, "\xFE\xFF") || has_at(c, 0, "\xFF\xFE"); }},

    // Images.
    Signature{"image/png", [](Bytes c) { return has_at(c, 0, "\x89PNG\r\n\x1A\n"); }},
    Signature{"image/jpeg", [](Bytes c) { return has_at(c, 0, "\xFF\xD8\xFF"); }},
    Signature{"image/gif",
              [](Bytes c) { return has_at(c, 0, "GIF87a") || has_at(c, 0, "GIF89a"); }},
    Signature{"image/webp", [](Bytes c) { return has_at(c, 0, "RIFF") && has_at(c, 8, "WEBP"); }},
    Signature{"image/bmp",
              [](Bytes c) { return has_at(c, 0, "BM") && has_at(c, 6, std::string_view("\0\0\0\0", 4)); }},
    Signature{"image/vnd.microsoft.icon",
              [](Bytes c) { return has_at(c, 0, std::string_view("\0\0\1\0", 4)); }},
    Signature{"image/tiff", [](Bytes c) {
                  // Accepts either of two four-byte openings. The explicit length keeps the NUL
                  // bytes, which a plain literal would end at.
                  return has_at(c, 0, std::string_view("II*\0", 4)) ||
                         has_at(c, 0, std::string_view("MM\0*", 4));
              }},
    Signature{"image/avif", [](Bytes c) { return has_brand(c, "avif"); }},
    Signature{"image/heif", [](Bytes c) {
                  return has_brand(c, "heic") || has_brand(c, "heix") || has_brand(c, "mif1");
              }},
    Signature{"image/jxl", [](Bytes c) {
                  // Accepts a two-byte opening, or a twelve-byte one whose explicit length keeps
                  // its leading NUL bytes.
                  return has_at(c, 0, "\xFF\x0A") ||
                         has_at(c, 0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12));
              }},

    // Audio.
    Signature{"audio/mpeg", [](Bytes c) {
                  // Either the text "ID3" or one of three two-byte openings is enough.
                  return has_at(c, 0, "ID3") || has_at(c, 0, "\xFF\xFB") ||
                         has_at(c, 0, "\xFF\xF3") || has_at(c, 0, "\xFF\xF2");
              }},
    Signature{"audio/x-flac", [](Bytes c) { return has_at(c, 0, "fLaC"); }},
    Signature{"audio/ogg", [](Bytes c) { return has_at(c, 0, "OggS"); }},
    Signature{"audio/x-wav", [](Bytes c) { return has_at(c, 0, "RIFF") && has_at(c, 8, "WAVE"); }},
    Signature{"audio/aiff", [](Bytes c) { return has_at(c, 0, "FORM") && has_at(c, 8, "AIFF"); }},
    Signature{"audio/midi", [](Bytes c) { return has_at(c, 0, "MThd"); }},
    Signature{"audio/amr", [](Bytes c) { return has_at(c, 0, "#!AMR"); }},
    Signature{"audio/mp4", [](Bytes c) { return has_brand(c, "M4A "); }},

    // Video.
    Signature{"video/quicktime", [](Bytes c) { return has_brand(c, "qt  "); }},
    Signature{"video/3gpp",
              [](Bytes c) { return has_brand(c, "3gp4") || has_brand(c, "3gp5"); }},
    Signature{"video/mp4", [](Bytes c) {
                  // Seven brands map to video/mp4. has_brand reads one fixed slot, so these never
                  // overlap the brands named by earlier rows.
                  return has_brand(c, "isom") || has_brand(c, "iso2") || has_brand(c, "mp41") ||
                         has_brand(c, "mp42") || has_brand(c, "avc1") || has_brand(c, "dash") ||
                         has_brand(c, "M4V ");
              }},
    Signature{"video/webm", [](Bytes c) { return is_webm(c); }},
    Signature{"video/x-matroska", [](Bytes c) { return is_ebml(c); }},
    Signature{"video/x-msvideo",
              [](Bytes c) { return has_at(c, 0, "RIFF") && has_at(c, 8, "AVI "); }},
    Signature{"video/x-flv", [](Bytes c) { return has_at(c, 0, "FLV\x01"); }},

    // Archives and compressed streams.
    Signature{"application/zip", [](Bytes c) {
                  // Accepts three different four-byte openings that begin with "PK".
                  return has_at(c, 0, "PK\x03\x04") || has_at(c, 0, "PK\x05\x06") ||
                         has_at(c, 0, "PK\x07\x08");
              }},
    Signature{"application/gzip", [](Bytes c) { return has_at(c, 0, "\x1F\x8B"); }},
    Signature{"application/x-bzip2", [](Bytes c) { return has_at(c, 0, "BZh"); }},
    Signature{"application/x-xz",
              [](Bytes c) { return has_at(c, 0, std::string_view("\xFD" "7zXZ\0", 6)); }},
    Signature{"application/x-7z-compressed",
              [](Bytes c) { return has_at(c, 0, "7z\xBC\xAF\x27\x1C"); }},
    Signature{"application/vnd.rar", [](Bytes c) { return has_at(c, 0, "Rar!\x1A\x07"); }},
    Signature{"application/zstd", [](Bytes c) { return has_at(c, 0, "\x28\xB5\x2F\xFD"); }},
    Signature{"application/x-lz4", [](Bytes c) { return has_at(c, 0, "\x04\x22\x4D\x18"); }},
    Signature{"application/x-tar", [](Bytes c) { return has_at(c, 257, "ustar"); }},

    // Documents.
    Signature{"application/pdf", [](Bytes c) { return has_at(c, 0, "%PDF-"); }},
    Signature{"application/postscript", [](Bytes c) { return has_at(c, 0, "%!PS"); }},
    Signature{"application/rtf", [](Bytes c) { return has_at(c, 0, "{\\rtf"); }},
    Signature{"application/x-ole-storage",
              [](Bytes c) { return has_at(c, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }},
    Signature{"application/vnd.sqlite3",
              [](Bytes c) { return has_at(c, 0, std::string_view("SQLite format 3\0", 16)); }},

    // Fonts.
    Signature{"font/woff", [](Bytes c) { return has_at(c, 0, "wOFF"); }},
    Signature{"font/woff2", [](Bytes c) { return has_at(c, 0, "wOF2"); }},
    Signature{"font/otf", [](Bytes c) { return has_at(c, 0, "OTTO"); }},
    Signature{"font/ttf", [](Bytes c) { return has_at(c, 0, std::string_view("\0\1\0\0\0", 5)); }},
    Signature{"font/collection", [](Bytes c) { return has_at(c, 0, "ttcf"); }},

    // Executables.
    Signature{"application/x-executable", [](Bytes c) { return has_at(c, 0, "\x7F" "ELF"); }},
    Signature{"application/wasm", [](Bytes c) { return has_at(c, 0, std::string_view("\0asm", 4)); }},
    Signature{"application/x-mach-binary", [](Bytes c) {
                  // Four four-byte openings; the last two are the first two byte-reversed.
                  return has_at(c, 0, "\xFE\xED\xFA\xCE") || has_at(c, 0, "\xFE\xED\xFA\xCF") ||
                         has_at(c, 0, "\xCE\xFA\xED\xFE") || has_at(c, 0, "\xCF\xFA\xED\xFE");
              }},
    Signature{"application/vnd.microsoft.portable-executable",
              [](Bytes c) { return has_at(c, 0, "MZ"); }},
};

// Content is upper-cased byte by byte before it is compared, so these openings must stay upper
// case. The declared size must change with the list.
constexpr std::array<std::string_view, 17> html_openings = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
    "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P",
    "<!--",
};

// Bytes outside a–z, including every byte above 127, pass through unchanged.
std::uint8_t ascii_upper(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The five white-space bytes skipped before a tag; vertical tab is not among them.
bool is_html_white_space(std::uint8_t c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Whether `content` holds `opening` (upper case) at its start in any letter
// case, followed at once by a space or ">".
bool opens_with(Bytes content, std::string_view opening) {
    // Requires at least one byte past the opening. So "<p" alone fails, while "<p>" passes: it
    // matches "<P" after upper-casing, and the next byte is ">".
    if (content.size() <= opening.size())
        return false;
    for (std::size_t i = 0; i < opening.size(); ++i) {
        if (ascii_upper(content[i]) != static_cast<std::uint8_t>(opening[i]))
            return false;
    }
    std::uint8_t next = content[opening.size()];
    // The byte after the opening must end the tag name. So "<pre>" is not taken for "<P", and
    // "<!--x" fails while "<!-- x" passes.
    return next == ' ' || next == '>';
}

} // namespace

bool looks_like_html(std::span<const std::uint8_t> content) {
    std::size_t start = 0;
    while (start < content.size() && is_html_white_space(content[start]))
        ++start;
    // start may equal the size; the subspan is then empty and no opening matches.
    Bytes rest = content.subspan(start);
    for (std::string_view opening : html_openings) {
        if (opens_with(rest, opening))
            return true;
    }
    return false;
}

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content) {
    // Linear scan in table order; empty content matches no row and yields nothing.
    for (const Signature& signature : signatures) {
        if (signature.matches(content))
            return signature.type;
    }
    return std::nullopt;
}

} // namespace quilmare::host
