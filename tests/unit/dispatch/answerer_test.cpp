/*
 * Tests that an Answerer delivers at most one response through its responder, even across copies
 * and threads, and that it passes along the call it was made for. Also checks that an Answerer,
 * and an Invocation holding one, release the responder once it has answered or been dropped.
 */
#include "host/dispatch/invocation.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>

using namespace quilmare;
using namespace quilmare::host;

namespace {

TEST(Answerer, AnswersOnceWhenTwoThreadsAnswerAtTheSameTime) {
    // Many rounds, so that the two answers really do overlap in some of them.
    for (int round = 0; round < 500; ++round) {
        std::atomic<int> delivered{0};
        std::atomic<int> first_wins{0};
        Answerer answerer([&](BridgeResponse, const AnsweredCall&) { delivered.fetch_add(1); },
                          AnsweredCall{"plugin:window|title", 1, 2});
        std::latch start(2);
        auto answer = [&](BridgeResponse response) {
            // Each thread answers through its own copy; the check on the original below shows the
            // copies share one answered state.
            Answerer copy = answerer;
            // Both threads wait here, so their answers start together.
            start.arrive_and_wait();
            if (copy.answer(std::move(response)))
                first_wins.fetch_add(1);
        };
        std::thread a(answer, BridgeResponse::success_json_text("1"));
        std::thread b(answer, BridgeResponse::failure("2"));
        a.join();
        b.join();
        ASSERT_EQ(delivered.load(), 1) << "round " << round;
        ASSERT_EQ(first_wins.load(), 1) << "round " << round;
        ASSERT_TRUE(answerer.answered());
    }
}

TEST(Answerer, HandsTheCallAlongWithTheFirstAnswer) {
    std::vector<std::pair<BridgeResponse, AnsweredCall>> seen;
    Answerer answerer([&](BridgeResponse r, const AnsweredCall& c) { seen.emplace_back(r, c); },
                      AnsweredCall{"open_mic_settings", 7, 8});
    EXPECT_FALSE(answerer.answered());
    // resolve with nullptr yields JSON null and returns true; the later reject returns false and
    // reaches no one.
    EXPECT_TRUE(answerer.resolve(nullptr));
    EXPECT_FALSE(answerer.reject("second"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first.json_text(), "null");
    EXPECT_EQ(seen[0].second.command_key, "open_mic_settings");
    EXPECT_EQ(seen[0].second.callback, 7u);
    EXPECT_EQ(seen[0].second.error, 8u);
}

TEST(Answerer, ReleasesTheResponderOnceItHasAnswered) {
    auto pending = std::make_shared<int>(0); // stands for the engine's pending request
    Answerer answerer([pending](BridgeResponse, const AnsweredCall&) {}, AnsweredCall{});
    EXPECT_EQ(pending.use_count(), 2);
    // After answering, the responder and the shared pointer it captured are dropped, so only the
    // test's own reference is left.
    answerer.resolve(1);
    EXPECT_EQ(pending.use_count(), 1);
}

TEST(Invocation, DroppedUnansweredSendsNothing) {
    int delivered = 0;
    auto pending = std::make_shared<int>(0);
    {
        Invocation invocation(
            nullptr, "x", BridgeBody(), HeaderList{}, GrantList{},
            Answerer([&delivered, pending](BridgeResponse, const AnsweredCall&) { ++delivered; },
                     AnsweredCall{"x", 1, 2}));
        // Moving the invocation must not count as answering it.
        Invocation moved = std::move(invocation);
    }
    EXPECT_EQ(delivered, 0);
    // Nothing of the call is kept once its last holder is gone.
    EXPECT_EQ(pending.use_count(), 1);
}

} // namespace
