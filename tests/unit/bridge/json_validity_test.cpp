/*
 * Checks two JSON checks against nlohmann's reader. The quick scan may only say yes where the
 * reader also accepts, and the problem report must be present exactly when the reader refuses.
 * Fixed lists cover texts the scan settles, valid texts it leaves undecided, and faulty texts. A
 * seeded random mutator then compares all three verdicts on twenty thousand edited copies of one
 * document.
 */
#include "host/bridge/json_validity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

using namespace quilmare::host;

namespace {

// The quick scan may refuse to decide, but it must never call valid what the
// JSON reader refuses; and the verdict as a whole is the reader's.
void expect_agrees_with_reader(const std::string& text) {
    // The reader's verdict is the reference; the scan is checked only one way because a false from
    // it means undecided, not invalid.
    bool reader = nlohmann::json::accept(text);
    if (is_certainly_valid_json(text)) {
        EXPECT_TRUE(reader) << "scan passed what the reader refuses: " << text;
    }
    // No problem must mean exactly that the reader accepts, checked in both directions.
    EXPECT_EQ(!json_text_problem(text).has_value(), reader) << text;
}

TEST(JsonValidity, SettlesPlainValidTextsQuickly) {
    for (const char* text :
         {"{}", "[]", " [ 1 , -2 , 0.5 , -0.25 ] ", R"({"a":{"b":[true,false,null,"x"]}})",
          R"("it's \"q\" \\ \/ \b\f\n\r\t \u00e9 \u4e8b")",
          "\"caf\xc3\xa9 \xe4\xba\x8b \xf0\x9f\x98\x80\"", "0", "-0",
          "123456789012345678901234567890", "\"\\u2028\"", "\t\r\n{\"k\" : 1}\n"}) {
        EXPECT_TRUE(is_certainly_valid_json(text)) << text;
        expect_agrees_with_reader(text);
    }
}

TEST(JsonValidity, LeavesUnsureTextsToTheReader) {
    // Valid, but the scan leaves exponents, escaped surrogates and the byte
    // order mark to the reader.
    for (const char* text : {"1e5", "[2.5E-3]", R"("\ud83d\ude00")", "\xef\xbb\xbf{}"}) {
        // A false here is not a refusal: expect_agrees_with_reader still demands that
        // json_text_problem reports nothing for these valid texts.
        EXPECT_FALSE(is_certainly_valid_json(text)) << text;
        expect_agrees_with_reader(text);
    }
}

TEST(JsonValidity, ReportsFaultsInTheReadersWords) {
    // Each text is malformed in its own way: empty or blank input, unclosed or trailing
    // punctuation, leading zeros, bare signs and dots, cut-off literals, raw tabs, bad escapes, a
    // lone escaped surrogate, an oversized exponent, trailing content, byte sequences that are not
    // valid UTF-8, and single quotes.
    for (const char* text : {"",
                             " ",
                             "{",
                             "[1,]",
                             "{\"a\":1,}",
                             "{\"a\" 1}",
                             "{1:2}",
                             "[1 2]",
                             "01",
                             "1.",
                             ".5",
                             "-",
                             "+1",
                             "tru",
                             "nul",
                             "\"open",
                             "\"tab\tin\"",
                             "\"\\x\"",
                             "\"\\u12g4\"",
                             "\"\\ud800\"",
                             "1e400",
                             "[] []",
                             "\"\xc0\xaf\"",
                             "\"\xed\xa0\x80\"",
                             "\"\xf4\x90\x80\x80\"",
                             "\"\xe4\xba\"",
                             "{'a':1}",
                             "[1]]"}) {
        expect_agrees_with_reader(text);
        // Every text here is invalid, so the scan must never pass one.
        EXPECT_FALSE(is_certainly_valid_json(text)) << text;
        auto problem = json_text_problem(text);
        ASSERT_TRUE(problem.has_value()) << text;
        // The reader's own words, without its internal error identifier.
        EXPECT_FALSE(problem->empty()) << text;
        // The report must be the reader's message with its bracketed internal identifier removed.
        EXPECT_FALSE(problem->starts_with("[json.")) << *problem;
    }
}

TEST(JsonValidity, DeepNestingNeitherCrashesNorPasses) {
    // The 199999 closing brackets leave the outermost array open, so the text becomes invalid only
    // at its very end, after 200000 levels of nesting.
    std::string deep = std::string(200000, '[') + std::string(199999, ']');
    EXPECT_FALSE(is_certainly_valid_json(deep));
    EXPECT_TRUE(json_text_problem(deep).has_value());
    // The extra bracket balances the text, so the scan must settle a 200000-deep text as valid and
    // the reader must accept it too.
    EXPECT_TRUE(is_certainly_valid_json(deep + "]"));
    EXPECT_FALSE(json_text_problem(deep + "]").has_value());
}

TEST(JsonValidity, AgreesWithTheReaderOnMutatedTexts) {
    // A valid base that holds every token kind the alphabet's edits can damage: objects, arrays,
    // numbers, literals, escapes and non-ASCII text.
    const std::string base =
        R"({"items":[{"id":1,"name":"caf\u00e9","ok":true,"n":null,"f":-0.5,"s":"a\"b\\c"},[],{}],"e":"é"})";
    // Structural characters, number and literal letters, and a few raw non-ASCII and control
    // bytes, so edits can break tokens, UTF-8 sequences and the control-character rule.
    const std::string alphabet = "{}[]:,\"\\ 0123456789-+.eEtrufalsn\xc3\xa9\x80\x01";
    // A fixed seed makes every run make the same edits, so a failing text can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The text never becomes empty: the base is far longer than the at most three
            // deletions, so this modulo is never by zero.
            std::size_t at = random() % text.size();
            char c = alphabet[random() % alphabet.size()];
            // Replace the byte at `at`, insert before it, or delete it, each chosen with equal
            // chance.
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        bool reader = nlohmann::json::accept(text);
        if (is_certainly_valid_json(text)) {
            // ASSERT stops at the first disagreement, so the failing text is printed once instead
            // of flooding the log.
            ASSERT_TRUE(reader) << text;
        }
        ASSERT_EQ(!json_text_problem(text).has_value(), reader) << text;
    }
}

} // namespace
