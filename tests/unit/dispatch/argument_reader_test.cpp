/*
 * Tests read_argument and read_optional_argument, which look up a named member of an Invocation's
 * body and decode it through ArgumentDecoder<T>. Every failure comes back as a Result error that
 * starts with the argument and command names and ends with the specific reason, whether that
 * reason is a bytes payload, a missing key, a JSON type mismatch or a type's own rule. A local
 * ArgumentDecoder specialisation for Shouted shows how a type adds a rule on top of the string
 * decoder, and how its reason reaches the caller inside the same prefix.
 */
#include "host/dispatch/argument_reader.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilmare;
using namespace quilmare::host;

namespace {

// Every call is built for the command listen with no web view, headers or grants, and with an
// answerer that drops answers, so only the body differs between cases.
Invocation invocation_with(BridgeBody body) {
    return Invocation(nullptr, "listen", std::move(body), HeaderList{}, GrantList{},
                      Answerer([](BridgeResponse, const AnsweredCall&) {}, AnsweredCall{}));
}

// A type with a rule of its own, as an event name has.
struct Shouted {
    std::string text;
};

} // namespace

// Specialising ArgumentDecoder is how read_argument learns a new type. This one decodes as a
// string first, then rejects any ASCII letter from a to z, so "quiet" fails while "LOUD" passes;
// digits and other characters are let through.
template <> struct quilmare::host::ArgumentDecoder<Shouted> {
    static Result<Shouted> decode(const nlohmann::json& value) {
        auto text = ArgumentDecoder<std::string>::decode(value);
        // A string decoding failure is passed on unchanged, so a number gets the generic type
        // message rather than the upper case rule.
        if (!text)
            return make_error(text.error());
        for (char c : *text) {
            if (c >= 'a' && c <= 'z')
                return make_error("must be upper case");
        }
        return Shouted{*text};
    }
};

namespace {

TEST(ArgumentReader, ReadsNamedMembersOfTheBody) {
    auto call = invocation_with(BridgeBody::from_json({{"event", "resize"}, {"id", 4}}));
    auto event = read_argument<std::string>(call, "event");
    ASSERT_TRUE(event.ok()) << event.error();
    EXPECT_EQ(*event, "resize");
    auto id = read_argument<std::uint32_t>(call, "id");
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(*id, 4u);
}

TEST(ArgumentReader, FailsWithEachOfItsReasonsInsideTheArgumentError) {
    // A bytes payload has no named members, so the lookup fails before any decoding is tried.
    auto bytes = invocation_with(BridgeBody::from_bytes({1, 2}));
    EXPECT_EQ(read_argument<std::string>(bytes, "event").error(),
              "invalid args `event` for command `listen`: command listen expected a value for "
              "key event but the IPC call used a bytes payload");

    auto missing = invocation_with(BridgeBody::from_json({{"other", 1}}));
    EXPECT_EQ(read_argument<std::string>(missing, "event").error(),
              "invalid args `event` for command `listen`: command listen missing required key "
              "event");

    // A body that is not an object has no members.
    auto array = invocation_with(BridgeBody::from_json({1, 2}));
    // An array body gives the same missing-key error as an object that lacks the key, not a type
    // error.
    EXPECT_EQ(read_argument<int>(array, "event").error(),
              "invalid args `event` for command `listen`: command listen missing required key "
              "event");

    // The decoder's JSON type message follows the prefix verbatim.
    auto wrong_type = invocation_with(BridgeBody::from_json({{"event", 5}}));
    EXPECT_EQ(read_argument<std::string>(wrong_type, "event").error(),
              "invalid args `event` for command `listen`: type must be string, but is number");

    auto own_rule = invocation_with(BridgeBody::from_json({{"event", "quiet"}}));
    EXPECT_EQ(read_argument<Shouted>(own_rule, "event").error(),
              "invalid args `event` for command `listen`: must be upper case");
    EXPECT_EQ(
        read_argument<Shouted>(invocation_with(BridgeBody::from_json({{"event", "LOUD"}})), "event")
            ->text,
        "LOUD");
}

TEST(ArgumentReader, OptionalArgumentsMayBeMissingOrNullButNotMalformed) {
    // Absent and null both give an ok result holding an empty optional; a value of the wrong type
    // is still an error rather than being treated as absent.
    auto call = invocation_with(BridgeBody::from_json({{"payload", nullptr}, {"n", "x"}}));
    auto absent = read_optional_argument<int>(call, "absent");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());
    auto null = read_optional_argument<int>(call, "payload");
    ASSERT_TRUE(null.ok());
    EXPECT_FALSE(null->has_value());
    EXPECT_EQ(read_optional_argument<int>(call, "n").error(),
              "invalid args `n` for command `listen`: type must be number, but is string");
    // An empty bytes payload fails too, so the payload kind rules out named members whatever its
    // length.
    auto bytes = invocation_with(BridgeBody::from_bytes({}));
    EXPECT_FALSE(read_optional_argument<int>(bytes, "n").ok());
}

TEST(ArgumentReader, IdentifiersAreNeitherWrappedNorCut) {
    // The uint32 decoder must reject -1, 2.5, the string "7" and 4294967296, which is one past the
    // largest uint32, rather than wrapping, truncating or parsing them; 4294967295 itself is
    // accepted below.
    for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(2.5), nlohmann::json(4294967296ULL),
                                      nlohmann::json("7")}) {
        auto call = invocation_with(BridgeBody::from_json({{"eventId", bad}}));
        EXPECT_FALSE(read_argument<std::uint32_t>(call, "eventId").ok()) << bad.dump();
    }
    auto call = invocation_with(BridgeBody::from_json({{"eventId", 4294967295ULL}}));
    EXPECT_EQ(read_argument<std::uint32_t>(call, "eventId").value(), 4294967295u);
}

} // namespace
