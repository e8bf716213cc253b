/*
 * Tests parse_ipc_request and command_from_ipc_uri, which turn an HTTP request arriving on the ipc
 * scheme into a parsed request. The result holds a command, callback and error ids, the invoke
 * key, the origin URL, all headers, and a body read according to its media type. The refusal table
 * pins both each message and the order of the checks. Content type syntax comes first, then
 * Shell-Invoke-Key, Origin, Shell-Callback and Shell-Error, and only then whether the media type
 * has a body reader. Each case starts from valid_request and changes only what it needs, so any
 * other failure would surface as the wrong message.
 */
#include "host/bridge/ipc_request.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;

namespace {

// A request that passes every check; each case changes what it needs.
IpcHttpRequest valid_request() {
    IpcHttpRequest request;
    request.method = "POST";
    // The path is the percent-encoded command plugin:window|title.
    request.uri = "ipc://localhost/plugin%3Awindow%7Ctitle";
    request.headers = {{"Content-Type", "application/json"},
                       {"Shell-Invoke-Key", "0123456789abcdefghij"},
                       {"Origin", "https://app.quilmare.eu"},
                       {"Shell-Callback", "1"},
                       {"Shell-Error", "2"}};
    const std::string body = R"({"a":1})";
    request.body.assign(body.begin(), body.end());
    return request;
}

// Returns the headers with `name` set to `value` (or removed when there is no
// value), keeping the order of the others.
HeaderList edit(const HeaderList& headers, const std::string& name,
                std::optional<std::string> value) {
    // Names are matched case-insensitively through header_name_equals. The first match is replaced
    // in place, keeping its original spelling, and later matches are dropped: setting X to 2 in
    // [X:1, Y:0, x:3] gives [X:2, Y:0]. With no match, a value is appended at the end, and
    // removing an absent header changes nothing.
    HeaderList out;
    bool replaced = false;
    for (const auto& header : headers) {
        if (header_name_equals(header.name, name)) {
            // `replaced` is set on the first match whether or not a value is given, so later
            // duplicates are dropped both when setting and when removing.
            if (value && !replaced)
                out.append(header.name, *value);
            replaced = true;
        } else {
            out.append(header.name, header.value);
        }
    }
    if (value && !replaced)
        out.append(name, *value);
    return out;
}

struct HeaderEdit {
    std::string name;
    std::optional<std::string> value; // nothing removes the header
};

// `what` only labels the case in failure output; `message` is the exact refusal text expected.
struct RefusalCase {
    const char* what;
    std::vector<HeaderEdit> edits;
    std::string body;
    std::string message;
};

class IpcRequestRefusal : public testing::TestWithParam<RefusalCase> {};

// Only the first failing check is reported, so error() is compared against one whole message.
TEST_P(IpcRequestRefusal, NamesTheFirstFailingCheck) {
    const RefusalCase& c = GetParam();
    IpcHttpRequest request = valid_request();
    for (const auto& e : c.edits)
        request.headers = edit(request.headers, e.name, e.value);
    // An empty body in a case means the default JSON body is kept.
    if (!c.body.empty())
        request.body.assign(c.body.begin(), c.body.end());
    auto parsed = parse_ipc_request(request);
    ASSERT_FALSE(parsed.ok()) << c.what;
    EXPECT_EQ(parsed.error(), c.message) << c.what;
}

// These messages are shared because many different malformed numbers produce the same refusal.
const std::string numeric_callback = "Shell callback header value must be a numeric string";
const std::string numeric_error = "Shell error header value must be a numeric string";

// Cases that edit two headers check ordering: the expected message belongs to whichever check runs
// first, so a bad content type wins over a missing invoke key. Values containing control or
// non-ASCII bytes fail with "must be a string" before any number or URL check. Numbers are refused
// when signed negative, empty, sign-only, double-signed, hexadecimal or above 32 bits.
INSTANTIATE_TEST_SUITE_P(
    EveryCheck, IpcRequestRefusal,
    testing::Values(
        RefusalCase{"not a media type", {{"Content-Type", "json"}}, "", "unknown content type"},
        RefusalCase{"empty media type", {{"Content-Type", ""}}, "", "unknown content type"},
        RefusalCase{"parameter without value",
                    {{"Content-Type", "application/json; charset"}},
                    "",
                    "unknown content type"},
        RefusalCase{"content type is checked before the invoke key",
                    {{"Content-Type", "a b/c"}, {"Shell-Invoke-Key", std::nullopt}},
                    "",
                    "unknown content type"},
        RefusalCase{"missing invoke key",
                    {{"Shell-Invoke-Key", std::nullopt}},
                    "",
                    "missing Shell-Invoke-Key header"},
        RefusalCase{"invoke key with a control byte",
                    {{"Shell-Invoke-Key", "abc\x01"}},
                    "",
                    "Shell invoke key header value must be a string"},
        RefusalCase{"several missing headers name the first",
                    {{"Shell-Invoke-Key", std::nullopt}, {"Origin", std::nullopt}},
                    "",
                    "missing Shell-Invoke-Key header"},
        RefusalCase{"missing Origin before later missing headers",
                    {{"Origin", std::nullopt},
                     {"Shell-Callback", std::nullopt},
                     {"Shell-Error", std::nullopt}},
                    "",
                    "missing Origin header"},
        RefusalCase{"missing Origin with every other header present",
                    {{"Origin", std::nullopt}},
                    "",
                    "missing Origin header"},
        RefusalCase{"Origin with a non-ASCII byte",
                    {{"Origin", "https://\xC3\xA9.example"}},
                    "",
                    "Origin header value must be a string"},
        RefusalCase{"opaque Origin", {{"Origin", "null"}}, "", "Origin header is not a valid URL"},
        RefusalCase{"missing callback",
                    {{"Shell-Callback", std::nullopt}},
                    "",
                    "missing Shell-Callback header"},
        RefusalCase{"callback with a non-ASCII byte",
                    {{"Shell-Callback", "1\xFF"}},
                    "",
                    "Shell callback header value must be a string"},
        RefusalCase{
            "callback one above 32 bits", {{"Shell-Callback", "4294967296"}}, "", numeric_callback},
        RefusalCase{"callback far above 32 bits",
                    {{"Shell-Callback", "99999999999999999999999"}},
                    "",
                    numeric_callback},
        RefusalCase{"negative callback", {{"Shell-Callback", "-1"}}, "", numeric_callback},
        RefusalCase{"empty callback", {{"Shell-Callback", ""}}, "", numeric_callback},
        RefusalCase{"sign without digits", {{"Shell-Callback", "+"}}, "", numeric_callback},
        RefusalCase{"two signs", {{"Shell-Callback", "++5"}}, "", numeric_callback},
        RefusalCase{"hexadecimal callback", {{"Shell-Callback", "0x10"}}, "", numeric_callback},
        RefusalCase{"callback checked before error",
                    {{"Shell-Callback", "x"}, {"Shell-Error", std::nullopt}},
                    "",
                    numeric_callback},
        RefusalCase{
            "missing error", {{"Shell-Error", std::nullopt}}, "", "missing Shell-Error header"},
        RefusalCase{"error with a control byte",
                    {{"Shell-Error", "\x7F"}},
                    "",
                    "Shell error header value must be a string"},
        RefusalCase{"error one above 32 bits", {{"Shell-Error", "4294967296"}}, "", numeric_error},
        RefusalCase{"negative error", {{"Shell-Error", "-1"}}, "", numeric_error},
        RefusalCase{"media type without a reader",
                    {{"Content-Type", "text/html"}},
                    "",
                    "content type text/html is not implemented"},
        RefusalCase{"media type without a reader, with parameters",
                    {{"Content-Type", "text/plain; charset=utf-8"}},
                    "",
                    "content type text/plain is not implemented"},
        RefusalCase{"headers are checked before the body",
                    {{"Content-Type", "text/html"}, {"Shell-Error", std::nullopt}},
                    "",
                    "missing Shell-Error header"}));

// The body {"a": is 5 bytes long, so column 6 is where the parser runs out of input.
TEST(IpcRequest, BadJsonBodyEndsWithTheParserText) {
    IpcHttpRequest request = valid_request();
    const std::string body = "{\"a\":";
    request.body.assign(body.begin(), body.end());
    auto parsed = parse_ipc_request(request);
    ASSERT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.error().starts_with("parse error at line 1, column 6")) << parsed.error();
}

struct CallbackCase {
    std::string text;
    std::uint32_t value;
};

// Accepted forms include one optional plus sign, leading zeros, and values up to 4294967295, the
// largest 32-bit unsigned value. Both headers follow the same rule.
TEST(IpcRequest, AcceptsCallbackNumbersUpTo32Bits) {
    const CallbackCase cases[] = {
        {"4294967295", 4294967295u}, {"+5", 5}, {"0", 0}, {"007", 7}, {"+4294967295", 4294967295u}};
    for (const auto& c : cases) {
        IpcHttpRequest request = valid_request();
        request.headers = edit(request.headers, "Shell-Callback", c.text);
        request.headers = edit(request.headers, "Shell-Error", c.text);
        auto parsed = parse_ipc_request(request);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed->callback, c.value) << c.text;
        EXPECT_EQ(parsed->error, c.value) << c.text;
    }
}

// X-Extra shows that headers beyond the checked ones are kept, in their original order.
TEST(IpcRequest, ParsesAValidRequestKeepingEveryHeader) {
    IpcHttpRequest request = valid_request();
    request.headers.append("X-Extra", "yes");
    HeaderList sent = request.headers;
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->command, "plugin:window|title");
    EXPECT_EQ(parsed->callback, 1u);
    EXPECT_EQ(parsed->error, 2u);
    EXPECT_EQ(parsed->invoke_key, "0123456789abcdefghij");
    EXPECT_EQ(parsed->url.scheme, "https");
    EXPECT_EQ(parsed->url.host, "app.quilmare.eu");
    ASSERT_TRUE(parsed->body.is_json());
    EXPECT_EQ(parsed->body.json(), nlohmann::json({{"a", 1}}));
    EXPECT_EQ(parsed->headers, sent);
}

// Lowercasing every header name must not change the result, since lookups ignore case.
TEST(IpcRequest, FindsHeadersWhateverTheirLetterCase) {
    IpcHttpRequest request = valid_request();
    HeaderList lower;
    for (const auto& header : request.headers) {
        std::string name = header.name;
        for (char& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        lower.append(name, header.value);
    }
    request.headers = lower;
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->callback, 1u);
}

struct BodyCase {
    std::optional<std::string> content_type;
    std::string body;
    std::optional<nlohmann::json> json; // nothing: raw bytes expected
};

// Media types compare without regard to case, surrounding spaces or parameters, and only
// application/json is parsed; an empty JSON body reads as an empty object. A missing Content-Type,
// one that is not readable as text, or application/octet-stream leaves the body as raw bytes.
TEST(IpcRequest, ReadsTheBodyByItsMediaType) {
    const BodyCase cases[] = {
        {"application/json", "", nlohmann::json::object()},
        {"application/json; charset=utf-8", "[1,2]", nlohmann::json::array({1, 2})},
        {"Application/JSON", "\"x\"", nlohmann::json("x")},
        {" application/json ;charset=\"utf-8\"", "null", nlohmann::json(nullptr)},
        {std::nullopt, "{}", std::nullopt},
        {"application/octet-stream", "\x01\x02", std::nullopt},
        // A type that is not readable as text counts as absent.
        {"application/json\xC3\xA9", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        IpcHttpRequest request = valid_request();
        request.headers = edit(request.headers, "Content-Type", c.content_type);
        request.body.assign(c.body.begin(), c.body.end());
        auto parsed = parse_ipc_request(request);
        std::string label = c.content_type.value_or("(none)");
        ASSERT_TRUE(parsed.ok()) << label << ": " << parsed.error();
        if (c.json) {
            ASSERT_TRUE(parsed->body.is_json()) << label;
            EXPECT_EQ(parsed->body.json(), *c.json) << label;
        } else {
            ASSERT_TRUE(parsed->body.is_bytes()) << label;
            EXPECT_EQ(parsed->body.bytes(), RawBytes(c.body.begin(), c.body.end())) << label;
        }
    }
}

// Only the path after the host is decoded, and query and fragment are dropped. Malformed escapes
// such as %zz and a truncated %4 are kept literally. A bare slash or a missing path gives an empty
// command.
TEST(IpcRequest, DecodesTheCommandFromThePath) {
    const std::pair<std::string, std::string> cases[] = {
        {"ipc://localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
        {"ipc://localhost/reset_webview_mic_permission", "reset_webview_mic_permission"},
        {"ipc://localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch", "plugin:__SHELL_CHANNEL__|fetch"},
        {"ipc://localhost/a%2Fb?query#fragment", "a/b"},
        {"ipc://localhost/%41%zz%4", "A%zz%4"},
        // Bytes that are not UTF-8 become replacement characters.
        {"ipc://localhost/x%FFy", "x\xEF\xBF\xBDy"},
        {"ipc://localhost/", ""},
        {"ipc://localhost", ""},
    };
    for (const auto& [uri, command] : cases)
        EXPECT_EQ(command_from_ipc_uri(uri), command) << uri;
}

} // namespace
