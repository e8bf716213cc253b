/*
 * Tests AppOriginHandler, which answers requests on the application's custom scheme from an asset
 * provider. A recording fake stands in for the asset table and logs each key it is asked for, so
 * the tests check the order of fallback lookups and not only the outcome. The cases cover how a
 * URI becomes a decoded request path and how the Content-Type is chosen. They also cover the 500
 * answer when nothing is found, UTF-8 repair of HTML bodies, and letter-case-blind header lookup
 * on SchemeResponse.
 */
#include "host/origin/app_origin_handler.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace quilmare;
using host::AppOriginHandler;
using host::SchemeResponse;

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The ellipsis is valid three-byte UTF-8, so the repair applied to HTML bodies must leave this
// page byte for byte unchanged.
const std::string index_html = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head><meta charset=\"UTF-8\">"
                               "<title>Quilmare</title></head>\n<body><p>Chargement de "
                               "Quilmare\xE2\x80\xA6</p></body>\n</html>\n";

// An asset table in memory that records every key it is asked for, so that the
// tests can see the fallback chain and not only its outcome.
class RecordingAssets : public manifest::AssetProvider {
  public:
    explicit RecordingAssets(std::map<std::string, std::string> entries)
        : m_entries(std::move(entries)) {}

    // The key is recorded before the search, so misses are logged too; asked is mutable because
    // lookup is const.
    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const override {
        asked.emplace_back(key);
        auto found = m_entries.find(std::string(key));
        if (found == m_entries.end())
            return std::nullopt;
        return bytes_of(found->second);
    }

    mutable std::vector<std::string> asked;

  private:
    std::map<std::string, std::string> m_entries;
};

// Given to the handler and expected back verbatim in every Access-Control-Allow-Origin header.
const std::string origin = "https://app.quilmare.eu";

} // namespace

// keys_tried lists, in order, every key the provider should be asked; the lookups stop at the
// first hit.
struct PageCase {
    std::string uri;
    std::vector<std::string> keys_tried;
    std::string content_type;
    friend void PrintTo(const PageCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.uri);
    }
};

class IndexPageRequests : public testing::TestWithParam<PageCase> {};

TEST_P(IndexPageRequests, AnswerTheIndexPageAfterTheExpectedLookups) {
    const PageCase& c = GetParam();
    RecordingAssets assets({{"/index.html", index_html}});
    AppOriginHandler handler(origin, assets);

    SchemeResponse response = handler.respond(c.uri);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text_of(response.body), index_html);
    EXPECT_EQ(assets.asked, c.keys_tried);
    EXPECT_EQ(response.header("Content-Type"), c.content_type);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
    EXPECT_FALSE(response.header("Content-Security-Policy"));
    // Exactly two headers, Content-Type and the allow-origin header, so nothing else such as a
    // security policy is added.
    EXPECT_EQ(response.headers.size(), 2u);
}

const std::vector<std::string> first_key_only = {"/index.html"};
// The full chain after a miss: the exact key, the key with ".html" appended, the key with
// "/index.html" appended, then the root page. For "/x.svg" this asks "/x.svg", "/x.svg.html",
// "/x.svg/index.html" and "/index.html".
std::vector<std::string> all_four(const std::string& key) {
    return {key, key + ".html", key + "/index.html", "/index.html"};
}

// Query and fragment are cut at whichever of ? or # comes first, so "/app.js#x?y" still looks up
// "/app.js". The type does not always follow the body served: a ".svg" path keeps image/svg+xml
// even when the index page is served in its place, while ".js" gives way to text/html.
INSTANTIATE_TEST_SUITE_P(
    AppOrigin, IndexPageRequests,
    testing::Values(
        PageCase{"shell://localhost", first_key_only, "text/html"},
        PageCase{"shell://localhost/", first_key_only, "text/html"},
        PageCase{"shell://localhost/index.html", first_key_only, "text/html"},
        PageCase{"shell://localhost/index.html/", first_key_only, "text/html"},
        // Only one trailing slash goes, so the first three keys miss.
        PageCase{"shell://localhost/index.html//", all_four("/index.html/"), "text/html"},
        PageCase{"shell://localhost/index", {"/index", "/index.html"}, "text/html"},
        // The body is HTML, which outweighs the script extension.
        PageCase{"shell://localhost/app.js", all_four("/app.js"), "text/html"},
        PageCase{"shell://localhost/x.svg", all_four("/x.svg"), "image/svg+xml"},
        PageCase{"shell://localhost/x.svg?v=2", all_four("/x.svg"), "image/svg+xml"},
        PageCase{"shell://localhost/index.html?lang=fr#top", first_key_only, "text/html"},
        PageCase{"shell://localhost/app.js#x?y", all_four("/app.js"), "text/html"},
        PageCase{"shell://localhost?page=/app.js", first_key_only, "text/html"},
        PageCase{"shell://localhost#/x.svg", first_key_only, "text/html"},
        PageCase{"shell://localhost/?page=x.svg", first_key_only, "text/html"},
        // Another host, or text that is not under the application origin at
        // all, asks for the index page.
        PageCase{"shell://elsewhere/app.js", first_key_only, "text/html"},
        PageCase{"https://localhost/x.svg", first_key_only, "text/html"},
        PageCase{"", first_key_only, "text/html"},
        PageCase{"shell://localhost//index.html", first_key_only, "text/html"},
        // The trailing slash goes first, then the leading one, leaving an empty
        // path that is no longer replaced by the index page's name.
        PageCase{"shell://localhost//", {"/", "/.html", "/index.html"}, "text/html"},
        PageCase{"shell://localhost/ind%65x.html", first_key_only, "text/html"},
        PageCase{"shell://localhost/%69ndex", {"/index", "/index.html"}, "text/html"},
        // The prefix is compared byte for byte: the engine hands over URIs in
        // lower case, and the answer is the index page in either case.
        PageCase{"SHELL://LOCALHOST/app.js", first_key_only, "text/html"}));

// Two identical requests must give equal status, headers and body, so repeating a request does not
// change the handler's answer.
TEST(AppOriginHandler, TheMethodIndependentAnswerIsTheSameForRepeatedRequests) {
    RecordingAssets assets({{"/index.html", index_html}});
    AppOriginHandler handler(origin, assets);
    SchemeResponse first = handler.respond("shell://localhost/");
    SchemeResponse second = handler.respond("shell://localhost/");
    EXPECT_EQ(first.status, second.status);
    EXPECT_EQ(first.headers, second.headers);
    EXPECT_EQ(first.body, second.body);
}

// body is the whole text expected in the 500 answer: "asset not found: " followed by the decoded
// request path.
struct FailureCase {
    std::string uri;
    std::string body;
    friend void PrintTo(const FailureCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.uri);
    }
};

class MissingPage : public testing::TestWithParam<FailureCase> {};

TEST_P(MissingPage, FailsWithTheDecodedPathAndTheOrigin) {
    RecordingAssets nothing({});
    // A different origin from the other tests, to show that the allow-origin header repeats
    // whatever origin the handler was given, even on failure.
    AppOriginHandler handler("http://localhost:8080", nothing);

    SchemeResponse response = handler.respond(GetParam().uri);

    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(text_of(response.body), GetParam().body);
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "http://localhost:8080");
    EXPECT_FALSE(response.header("Content-Security-Policy"));
    // All four keys of the chain are tried before the handler gives up.
    EXPECT_EQ(nothing.asked.size(), 4u);
}

// The message shows the request path, not the last key tried. For "//a/b/", the trailing slash and
// one leading slash go, leaving "/a/b". A lone "%FF" decodes to an invalid byte that becomes
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    AppOrigin, MissingPage,
    testing::Values(FailureCase{"shell://localhost/", "asset not found: index.html"},
                    FailureCase{"shell://localhost", "asset not found: index.html"},
                    FailureCase{"shell://localhost/app.js?x=1", "asset not found: app.js"},
                    FailureCase{"shell://localhost//a/b/", "asset not found: /a/b"},
                    FailureCase{"shell://localhost/caf%C3%A9", "asset not found: caf\xC3\xA9"},
                    FailureCase{"shell://localhost/%FFx", "asset not found: \xEF\xBF\xBDx"}));

TEST(AppOriginHandler, RepairsInvalidUtf8OnlyInHtmlAssets) {
    // 0xFF and 0xFE are never valid in UTF-8, so an unchanged body shows that no repair ran on
    // this non-HTML asset.
    const std::string png = std::string("\x89PNG\r\n\x1A\n\xFF\xFE\x00", 11);
    RecordingAssets assets({
        {"/index.html", "<p>caf\xE9</p>"},
        {"/about.html", "<P>\xC0\xAF</P>"},
        {"/logo.png", png},
    });
    AppOriginHandler handler(origin, assets);

    SchemeResponse index = handler.respond("shell://localhost/");
    // A lone 0xE9 starts a sequence whose continuation bytes are missing, so it becomes one
    // U+FFFD.
    EXPECT_EQ(text_of(index.body), "<p>caf\xEF\xBF\xBD</p>");
    EXPECT_EQ(index.header("Content-Type"), "text/html");

    // Found through the ".html" fallback: the final key decides the reading.
    SchemeResponse about = handler.respond("shell://localhost/about");
    // 0xC0 can never begin a valid sequence, and 0xAF cannot stand alone, so each byte becomes its
    // own U+FFFD.
    EXPECT_EQ(text_of(about.body), "<P>\xEF\xBF\xBD\xEF\xBF\xBD</P>");

    SchemeResponse logo = handler.respond("shell://localhost/logo.png");
    EXPECT_EQ(logo.status, 200);
    EXPECT_EQ(text_of(logo.body), png);
    EXPECT_EQ(logo.header("Content-Type"), "image/png");
}

TEST(AppOriginHandler, FallsBackToThePathRuleWhenTheBodyHasNoTellingSignature) {
    RecordingAssets assets({
        {"/index.html", index_html},
        {"/style.css", "\xEF\xBB\xBF"
                       "body{margin:0}"},
        {"/data.json", "{\"a\":1}"},
        {"/notes.txt", "plain words"},
        {"/docs/index.html", "<div>docs</div>"},
    });
    // When the start of the body tells nothing specific (here a byte order mark, JSON or plain
    // words), the path's extension gives the type.
    AppOriginHandler handler(origin, assets);

    // A byte order mark only says "text/plain"; the extension says more.
    EXPECT_EQ(handler.respond("shell://localhost/style.css").header("Content-Type"), "text/css");
    EXPECT_EQ(handler.respond("shell://localhost/data.json").header("Content-Type"),
              "application/json");
    EXPECT_EQ(handler.respond("shell://localhost/notes.txt").header("Content-Type"), "text/plain");

    // A directory finds its own index page at the third key.
    assets.asked.clear();
    // The trailing slash is dropped before the chain starts, so every key is built from "/docs".
    SchemeResponse docs = handler.respond("shell://localhost/docs/");
    EXPECT_EQ(text_of(docs.body), "<div>docs</div>");
    EXPECT_EQ(assets.asked, (std::vector<std::string>{"/docs", "/docs.html", "/docs/index.html"}));
    EXPECT_EQ(docs.header("Content-Type"), "text/html");
}

struct PathCase {
    std::string uri;
    std::string path;
    friend void PrintTo(const PathCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.uri);
    }
};

class RequestPath : public testing::TestWithParam<PathCase> {};

TEST_P(RequestPath, FollowsTheUriRules) {
    EXPECT_EQ(host::app_origin_request_path(GetParam().uri), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    AppOrigin, RequestPath,
    testing::Values(
        PathCase{"shell://localhost", "index.html"}, PathCase{"shell://localhost/", "index.html"},
        PathCase{"shell://localhost//", ""}, PathCase{"shell://localhost/a/b/", "a/b"},
        PathCase{"shell://localhost///a", "//a"}, PathCase{"shell://localhost/a?b#c", "a"},
        PathCase{"shell://localhost/a#b?c", "a"},
        // Decoding comes after the trailing slash is dropped, so an encoded
        // slash stays.
        PathCase{"shell://localhost/a%2F", "a/"}, PathCase{"shell://localhost/%2Fa", "/a"},
        PathCase{"shell://localhost/a%20b", "a b"},
        PathCase{"shell://localhost/%E2%82%AC", "\xE2\x82\xAC"},
        // A "%" without two hex digits stays as written.
        PathCase{"shell://localhost/100%", "100%"}, PathCase{"shell://localhost/%4", "%4"},
        PathCase{"shell://localhost/%zz", "%zz"},
        // Each maximal ill-formed subsequence becomes one U+FFFD.
        PathCase{"shell://localhost/%E2%82", "\xEF\xBF\xBD"},
        PathCase{"shell://localhost/%E2%82x", "\xEF\xBF\xBDx"},
        PathCase{"shell://localhost/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"shell://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"shell://localhost/%F4%90%80%80",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"shell://localhost/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        PathCase{"shell://localhostx/y", "x/y"}, PathCase{"shell://other/a", "index.html"}));

// Names match ignoring letter case but otherwise exactly, so a shorter or longer name misses; with
// two headers of one name, the first in the list wins.
TEST(SchemeResponse, ReadsTheFirstHeaderOfANameInAnyLetterCase) {
    SchemeResponse response;
    response.headers = {{"Content-Type", "text/html"}, {"X-Twice", "one"}, {"x-twice", "two"}};
    EXPECT_EQ(response.header("content-type"), "text/html");
    EXPECT_EQ(response.header("X-TWICE"), "one");
    EXPECT_FALSE(response.header("Content-Typ"));
    EXPECT_FALSE(response.header("Content-Type-X"));
}
