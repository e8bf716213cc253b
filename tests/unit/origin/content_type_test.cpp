#include "host/origin/content_sniffer.h"
#include "host/origin/content_type.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quilmare::host;

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

struct HtmlCase {
    std::string content;
    bool html;
    friend void PrintTo(const HtmlCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.content);
    }
};

class HtmlOpenings : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlOpenings, AreRecognisedExactly) {
    auto content = bytes_of(GetParam().content);
    EXPECT_EQ(looks_like_html(content), GetParam().html);
    EXPECT_EQ(sniff_content_type(content) == "text/html", GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    Sniffer, HtmlOpenings,
    testing::Values(
        // Each of the openings, in mixed letter case, followed by ">" or " ".
        HtmlCase{"<!DOCTYPE html>", true}, HtmlCase{"<!doctype HTML >", true},
        HtmlCase{"<html>", true}, HtmlCase{"<HEAD>", true}, HtmlCase{"<Script ", true},
        HtmlCase{"<iframe>", true}, HtmlCase{"<h1>", true}, HtmlCase{"<div class=x>", true},
        HtmlCase{"<font>", true}, HtmlCase{"<table>", true}, HtmlCase{"<a href=x>", true},
        HtmlCase{"<style>", true}, HtmlCase{"<TITLE>", true}, HtmlCase{"<b>", true},
        HtmlCase{"<body>", true}, HtmlCase{"<br>", true}, HtmlCase{"<p>", true},
        HtmlCase{"<!-- note -->", true}, HtmlCase{"<!-->", true},
        // Leading white space of the five kinds is skipped.
        HtmlCase{" \t\n\f\r<p>", true}, HtmlCase{"\n\n<!DOCTYPE html>", true},
        // Other white space is not.
        HtmlCase{"\v<p>", false}, HtmlCase{"\xC2\xA0<p>", false},
        // The opening must be followed at once by a space or ">".
        HtmlCase{"<pre>", false}, HtmlCase{"<abbr>", false}, HtmlCase{"<bdi>", false},
        HtmlCase{"<h2>", false}, HtmlCase{"<html\n>", false}, HtmlCase{"<html/>", false},
        HtmlCase{"<!DOCTYPE htmlx>", false}, HtmlCase{"<!DOCTYPE  html>", false},
        HtmlCase{"<!--->", false}, HtmlCase{"<html", false}, HtmlCase{"<p", false},
        HtmlCase{"", false}, HtmlCase{"   ", false}, HtmlCase{"x<p>", false},
        HtmlCase{"< p>", false}, HtmlCase{"<svg>", false},
        HtmlCase{"<?xml version=\"1.0\"?>", false}));

struct SignatureCase {
    std::string content;
    std::optional<std::string> type;
    friend void PrintTo(const SignatureCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.type.value_or("nothing"));
    }
};

class Signatures : public testing::TestWithParam<SignatureCase> {};

TEST_P(Signatures, NameTheirType) {
    auto sniffed = sniff_content_type(bytes_of(GetParam().content));
    std::optional<std::string> type;
    if (sniffed)
        type = std::string(*sniffed);
    EXPECT_EQ(type, GetParam().type);
}

std::string tar_header() {
    std::string header(512, '\0');
    header.replace(0, 8, "file.txt");
    header.replace(257, 6, std::string("ustar\0", 6));
    return header;
}

INSTANTIATE_TEST_SUITE_P(
    Sniffer, Signatures,
    testing::Values(
        SignatureCase{"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "image/png"},
        SignatureCase{"\x89PNG\r\n\x1A", std::nullopt}, // cut short
        SignatureCase{"\xFF\xD8\xFF\xE0\0\x10JFIF", "image/jpeg"},
        SignatureCase{"GIF89a\x01\0\x01\0", "image/gif"}, SignatureCase{"GIF87a", "image/gif"},
        SignatureCase{"GIF88a", std::nullopt},
        SignatureCase{std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp"},
        SignatureCase{std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "audio/x-wav"},
        SignatureCase{std::string("\0\0\0\x18"
                                  "ftypisom",
                                  12),
                      "video/mp4"},
        SignatureCase{std::string("\0\0\0\x1C"
                                  "ftypavif",
                                  12),
                      "image/avif"},
        SignatureCase{std::string("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\xF2"
                                  "\x81\x04\x42\xF3\x81\x08\x42\x82\x84webm",
                                  28),
                      "video/webm"},
        SignatureCase{std::string("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska", 19),
                      "video/x-matroska"},
        SignatureCase{"ID3\x04\0", "audio/mpeg"}, SignatureCase{"OggS\0\x02", "audio/ogg"},
        SignatureCase{"%PDF-1.7\n", "application/pdf"},
        SignatureCase{"PK\x03\x04\x14\0", "application/zip"},
        SignatureCase{"\x1F\x8B\x08\0", "application/gzip"},
        SignatureCase{std::string("\xFD"
                                  "7zXZ\0\0",
                                  7),
                      "application/x-xz"},
        SignatureCase{tar_header(), "application/x-tar"}, SignatureCase{"wOF2\0\x01", "font/woff2"},
        SignatureCase{std::string("\0\x01\0\0\0\x0F", 6), "font/ttf"},
        SignatureCase{"\x7F"
                      "ELF\x02\x01",
                      "application/x-executable"},
        SignatureCase{std::string("\0asm\x01\0\0\0", 8), "application/wasm"},
        SignatureCase{"MZ\x90\0", "application/vnd.microsoft.portable-executable"},
        SignatureCase{"<?xml version=\"1.0\"?><svg/>", "text/xml"},
        SignatureCase{"#!/bin/sh\n", "text/x-shellscript"},
        SignatureCase{"\xEF\xBB\xBFh1{}", "text/plain"},
        SignatureCase{"body { margin: 0 }", std::nullopt},
        SignatureCase{"{\"a\": 1}", std::nullopt}, SignatureCase{"", std::nullopt}));

struct PathTypeCase {
    std::string path;
    std::string type;
    friend void PrintTo(const PathTypeCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.path);
    }
};

class PathTypes : public testing::TestWithParam<PathTypeCase> {};

TEST_P(PathTypes, FollowTheLastExtension) {
    EXPECT_EQ(content_type_for_path(GetParam().path), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    ContentType, PathTypes,
    testing::Values(
        PathTypeCase{"a.css", "text/css"}, PathTypeCase{"a.less", "text/css"},
        PathTypeCase{"a.sass", "text/css"}, PathTypeCase{"a.styl", "text/css"},
        PathTypeCase{"a.csv", "text/csv"}, PathTypeCase{"a.html", "text/html"},
        PathTypeCase{"favicon.ico", "image/vnd.microsoft.icon"},
        PathTypeCase{"app.js", "text/javascript"}, PathTypeCase{"app.mjs", "text/javascript"},
        PathTypeCase{"a.json", "application/json"}, PathTypeCase{"a.jsonld", "application/ld+json"},
        PathTypeCase{"a.mp4", "video/mp4"}, PathTypeCase{"a.bin", "application/octet-stream"},
        PathTypeCase{"a.rtf", "application/rtf"}, PathTypeCase{"x.svg", "image/svg+xml"},
        PathTypeCase{"a.txt", "text/plain"},
        // Only the last extension counts, compared case-sensitively.
        PathTypeCase{"a.js.map", "text/html"}, PathTypeCase{"a.map.js", "text/javascript"},
        PathTypeCase{"A.CSS", "text/html"}, PathTypeCase{"a.Js", "text/html"},
        // Without a dot the whole path is the extension.
        PathTypeCase{"css", "text/css"}, PathTypeCase{"index", "text/html"},
        PathTypeCase{"", "text/html"}, PathTypeCase{"dir.js/file", "text/html"},
        PathTypeCase{"a.", "text/html"}));

TEST(ChooseContentType, PrefersATellingSignatureOverThePath) {
    auto html = bytes_of("<!DOCTYPE html><p>x</p>");
    auto png = bytes_of("\x89PNG\r\n\x1A\n....");
    auto bom_css = bytes_of("\xEF\xBB\xBF"
                            "a{}");
    auto plain = bytes_of("a{}");

    EXPECT_EQ(choose_content_type(html, "app.js"), "text/html");
    EXPECT_EQ(choose_content_type(png, "picture.txt"), "image/png");
    // An SVG path is labelled by its name whatever the body says.
    EXPECT_EQ(choose_content_type(html, "x.svg"), "image/svg+xml");
    EXPECT_EQ(choose_content_type(png, "x.svg"), "image/svg+xml");
    // A plain-text signature leaves the choice to the path.
    EXPECT_EQ(choose_content_type(bom_css, "style.css"), "text/css");
    EXPECT_EQ(choose_content_type(plain, "style.css"), "text/css");
    EXPECT_EQ(choose_content_type(plain, "data"), "text/html");
}
