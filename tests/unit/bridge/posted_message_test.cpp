/*
 * Tests parsing of text posted by a page into a message, and building a bridge request from that
 * message and the document's URL. Parsing checks the required members and their types and reads
 * headers and the custom-protocol flag from options. Its errors use fixed wording that names the
 * field. Building adds the URL and fails when the URL is not absolute. console_error_script turns
 * an error into a script for the page console.
 */
#include "host/bridge/posted_message.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

using namespace quilmare;
using namespace quilmare::host;
using nlohmann::json;

namespace {

json full_message() {
    // The callback is the largest unsigned 32-bit value, and header names use mixed case to test
    // case-insensitive lookup.
    return {{"cmd", "plugin:app|name"},
            {"callback", 4294967295u},
            {"error", 7},
            {"payload", {{"value", 1.5}}},
            {"options",
             {{"headers", {{"X-Trace", "abc"}, {"Shell-Channel-Id", "12"}}},
              {"customProtocolIpcBlocked", true}}},
            {"__SHELL_INVOKE_KEY__", "0123456789abcdefghij"}};
}

TEST(PostedMessage, BuildsTheRequestFromEveryMember) {
    auto message = parse_posted_message(full_message().dump());
    ASSERT_TRUE(message.ok()) << message.error();
    EXPECT_TRUE(message->custom_protocol_ipc_blocked);

    auto request = posted_message_request(std::move(*message), "https://app.quilmare.eu/inbox?x=1");
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->command, "plugin:app|name");
    EXPECT_EQ(request->callback, 4294967295u);
    EXPECT_EQ(request->error, 7u);
    EXPECT_EQ(request->url.text, "https://app.quilmare.eu/inbox?x=1");
    EXPECT_EQ(request->body, BridgeBody::from_json({{"value", 1.5}}));
    // Stored as `X-Trace` and found as `x-trace`: header lookup ignores case.
    ASSERT_NE(request->headers.find("x-trace"), nullptr);
    EXPECT_EQ(*request->headers.find("x-trace"), "abc");
    EXPECT_EQ(*request->headers.find("Shell-Channel-Id"), "12");
    EXPECT_EQ(request->headers.size(), 2u);
    EXPECT_EQ(request->invoke_key, "0123456789abcdefghij");
}

TEST(PostedMessage, NamesTheFirstMissingMember) {
    // Each required member is removed in turn; options is not in the list because it is optional.
    for (const char* name : {"cmd", "callback", "error", "payload", "__SHELL_INVOKE_KEY__"}) {
        json message = full_message();
        message.erase(name);
        auto parsed = parse_posted_message(message.dump());
        ASSERT_FALSE(parsed.ok()) << name;
        EXPECT_EQ(parsed.error(), std::string("missing field `") + name + "`");
    }
}

TEST(PostedMessage, AbsentOrNullOptionsMeanNoHeadersAndAnOpenScheme) {
    // Null options, an empty options object and null headers all count as no headers and an open
    // scheme.
    for (json options : {json(nullptr), json::object(), json{{"headers", nullptr}}}) {
        json message = full_message();
        message["options"] = options;
        auto parsed = parse_posted_message(message.dump());
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_TRUE(parsed->headers.empty());
        EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
    }
    json message = full_message();
    // A missing options member behaves the same as a null one.
    message.erase("options");
    auto parsed = parse_posted_message(message.dump());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(parsed->headers.empty());
    EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
}

TEST(PostedMessage, RefusesHeadersThatCannotBeSent) {
    struct Case {
        std::string name;
        std::string value;
    };
    // Names must be nonempty and hold no spaces or non-ASCII bytes; values must not hold a
    // newline, NUL or DEL.
    const Case cases[] = {
        {"bad name", "v"},
        {"", "v"},
        {"Na\xc3\xa9me", "v"},
        {"X-Line", "a\nb"},
        {"X-Null", std::string("a\0b", 3)},
        {"X-Del", "a\x7f"},
    };
    for (const auto& c : cases) {
        json message = full_message();
        message["options"]["headers"] = {{c.name, c.value}};
        auto parsed = parse_posted_message(message.dump());
        ASSERT_FALSE(parsed.ok()) << c.name;
        // The error echoes the name and value verbatim between backticks, control characters
        // included.
        EXPECT_EQ(parsed.error(), "invalid header `" + c.name + "` `" + c.value + "`");
    }

    // Tabs and text beyond ASCII are allowed in values.
    json message = full_message();
    message["options"]["headers"] = {{"X-Note", "caf\xc3\xa9\tok"}};
    ASSERT_TRUE(parse_posted_message(message.dump()).ok());
}

TEST(PostedMessage, IgnoresOtherMembers) {
    json message = full_message();
    message["extra"] = {{"anything", {1, 2}}};
    // Unknown members at both levels are skipped rather than refused.
    message["options"]["signal"] = "ignored";
    auto parsed = parse_posted_message(message.dump());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->command, "plugin:app|name");
    EXPECT_EQ(parsed->headers.size(), 2u);
}

TEST(PostedMessage, RefusesCallbackIdentifiersThatAreNotUnsigned32BitNumbers) {
    // Negative, too large, fractional, a numeric string and null all fail with the same message.
    for (json value : {json(-1), json(4294967296u), json(1.5), json("5"), json(nullptr)}) {
        json message = full_message();
        message["callback"] = value;
        auto parsed = parse_posted_message(message.dump());
        ASSERT_FALSE(parsed.ok()) << value.dump();
        EXPECT_EQ(parsed.error(),
                  "invalid type for field `callback`: expected an unsigned 32-bit number");
    }
}

TEST(PostedMessage, ReportsTextThatIsNotAMessageObject) {
    auto broken = parse_posted_message("{\"cmd\": ");
    ASSERT_FALSE(broken.ok());
    // Malformed text gives the JSON reader's message with its position.
    EXPECT_TRUE(broken.error().starts_with("parse error at line 1")) << broken.error();

    auto array = parse_posted_message("[1]");
    ASSERT_FALSE(array.ok());
    // Valid JSON that is not an object is refused by its type.
    EXPECT_EQ(array.error(), "invalid type: expected a message object");
}

TEST(PostedMessage, ARequestNeedsAURLForTheDocument) {
    // Empty, non-URL and relative-path texts cannot serve as the document URL.
    for (const char* uri : {"", "not a url", "/relative/path"}) {
        auto message = parse_posted_message(full_message().dump());
        ASSERT_TRUE(message.ok());
        EXPECT_FALSE(posted_message_request(std::move(*message), uri).ok()) << uri;
    }
}

TEST(PostedMessage, TheConsoleScriptQuotesTheError) {
    EXPECT_EQ(console_error_script("missing field `callback`"),
              "console.error(\"missing field `callback`\")");
    // Quotes and the newline are escaped so the error stays one JavaScript string literal.
    EXPECT_EQ(console_error_script("say \"hi\"\n"), "console.error(\"say \\\"hi\\\"\\n\")");
}

} // namespace
