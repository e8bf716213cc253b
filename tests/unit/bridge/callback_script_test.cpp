/*
 * Tests page_callback_script, which builds the runCallback script for a JSON text, here with
 * callback 7 and error callback 8. Objects and arrays larger than 10240 bytes are wrapped in
 * JSON.parse over a single-quoted literal. Smaller ones and all other values are written as they
 * are. Invalid JSON goes to the error callback with the parser's message as a JSON string.
 */
#include "host/bridge/callback_script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

using namespace quilmare::host;

namespace {

const std::string run7 = "window.__SHELL_INTERNALS__.runCallback(7, ";

// {"pad":"xxx…"} of exactly `size` bytes.
std::string object_of_size(std::size_t size) {
    // The frame {"pad":""} is 10 bytes, so object_of_size(10240) pads with 10230 x's.
    const std::size_t frame = std::string(R"({"pad":""})").size();
    return R"({"pad":")" + std::string(size - frame, 'x') + R"("})";
}

TEST(CallbackScript, WritesObjectsUpToTheThresholdAsTheyAre) {
    std::string text = object_of_size(10240);
    ASSERT_EQ(text.size(), 10240u);
    EXPECT_EQ(page_callback_script({7, 8}, text), run7 + text + ")");
}

// 10241 bytes is one past the threshold; the array case is 10242 bytes and shows arrays follow the
// same rule.
TEST(CallbackScript, HandsLargerObjectsAndArraysToJsonParse) {
    std::string object = object_of_size(10241);
    EXPECT_EQ(page_callback_script({7, 8}, object), run7 + "JSON.parse('" + object + "'))");

    std::string array = "[" + object_of_size(10240) + "]";
    EXPECT_EQ(page_callback_script({7, 8}, array), run7 + "JSON.parse('" + array + "'))");
}

TEST(CallbackScript, EscapesBackslashesAndApostrophesInTheLiteral) {
    // The JSON text holds `it's` and an escaped quote and backslash: \" and \\.
    std::string head = R"({"a":"it's","b":"say \"hi\" \\ ok","pad":")";
    std::string pad(10300, 'x');
    std::string text = head + pad + R"("})";
    // In the literal, each backslash in the JSON text is doubled and each apostrophe gets a
    // backslash, so the literal decodes back to exactly the original JSON.
    std::string expected_head = R"({"a":"it\'s","b":"say \\"hi\\" \\\\ ok","pad":")";
    EXPECT_EQ(page_callback_script({7, 8}, text),
              run7 + "JSON.parse('" + expected_head + pad + R"("})" + "'))");
}

TEST(CallbackScript, EscapesLineBreaksBetweenTokensSoTheLiteralStaysOnOneLine) {
    // Pretty-printed JSON is valid, but a raw line break would end the string
    // literal with a syntax error.
    nlohmann::json value = {{"pad", std::string(10300, 'x')}, {"n", 1}};
    std::string text = value.dump(2);
    ASSERT_NE(text.find('\n'), std::string::npos);
    // A trailing CRLF is added so that both \r and \n escaping are checked. dump(2) writes keys in
    // sorted order, which is why "n" comes before "pad".
    std::string script = page_callback_script({7, 8}, text + "\r\n");
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_EQ(script.find('\r'), std::string::npos);
    EXPECT_TRUE(script.starts_with(run7 + "JSON.parse('{\\n  \"n\": 1,\\n  \"pad\": \"x"))
        << script.substr(0, 80);
    EXPECT_TRUE(script.ends_with("x\"\\n}\\r\\n'))"));
}

TEST(CallbackScript, LeavesLargeTextsThatAreNotObjectsOrArraysUnchanged) {
    std::string string_text = "\"" + std::string(20000, 'y') + "\"";
    EXPECT_EQ(page_callback_script({7, 8}, string_text), run7 + string_text + ")");
    EXPECT_EQ(page_callback_script({7, 8}, "null"), run7 + "null)");
}

TEST(CallbackScript, CallsTheErrorCallbackWithTheReasonForInvalidJson) {
    // Empty text and a trailing comma after a large object show that invalid JSON is reported
    // whatever its size.
    for (std::string text : {std::string("{oops"), std::string(""), object_of_size(20000) + ","}) {
        std::string script = page_callback_script({7, 8}, text);
        const std::string prefix = "window.__SHELL_INTERNALS__.runCallback(8, ";
        ASSERT_TRUE(script.starts_with(prefix)) << script;
        ASSERT_TRUE(script.ends_with(")"));
        // Decoding the argument as JSON proves the message is a well-formed JSON string literal.
        auto value =
            nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
        ASSERT_TRUE(value.is_string());
        EXPECT_TRUE(value.get<std::string>().starts_with("parse error at line 1")) << value;
    }
}

} // namespace
