/*
 * Tests the GLib-backed runner. Tasks posted from another thread wait until the default main
 * context is iterated and then run there in posting order; a task posted from inside a dispatched
 * task runs at once; and a throwing task does not stop later ones.
 */
#include "host/bridge/main_thread_runner.h"

#include <atomic>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quilmare::host;

namespace {

// Turns the default main context, as the GTK main loop does, until `done`.
void iterate_until(const std::function<bool()>& done) {
    // The cap of 1000 non-blocking iterations keeps a broken runner from hanging the test.
    for (int i = 0; i < 1000 && !done(); ++i)
        g_main_context_iteration(nullptr, FALSE);
}

TEST(GlibMainThreadRunner, TasksFromOtherThreadsRunInOrderOnTheLoopThread) {
    MainThreadRunner runner = glib_main_thread_runner();
    std::vector<int> order;
    std::thread::id ran_on;
    std::thread worker([&] {
        runner([&] { order.push_back(1); });
        runner([&] {
            order.push_back(2);
            ran_on = std::this_thread::get_id();
        });
    });
    worker.join();
    // Nothing ran on the worker itself.
    EXPECT_TRUE(order.empty());
    iterate_until([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(GlibMainThreadRunner, RunsAtOnceInsideTheLoopAndSurvivesThrowingTasks) {
    MainThreadRunner runner = glib_main_thread_runner();
    std::atomic<int> state{0};
    // The next task can only set `state` if this throw is contained inside the runner.
    runner([] { throw std::runtime_error("must not cross the loop"); });
    runner([&] {
        // Inside a dispatch the main thread owns the context: no detour.
        bool inline_run = false;
        runner([&] { inline_run = true; });
        state = inline_run ? 1 : 2;
    });
    iterate_until([&] { return state != 0; });
    // 1 means the nested task ran before `runner` returned; 2 would mean it was only queued.
    EXPECT_EQ(state, 1);
}

} // namespace
