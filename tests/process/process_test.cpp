/*
 * Runs the built program as a child process with its own temporary home and checks its exit status
 * and standard error. Without a display it exits with 101 and reports a GTK failure, whatever its
 * arguments. A failing context factory gives 101 and the panic message before any window maps.
 * Closing the window through X ends the program with status 0 for any arguments.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/x11_windows.h"

using namespace std::chrono_literals;
using quilmare::testing::ChildProcess;
using quilmare::testing::X11Windows;

namespace {

// Every run gets its own data homes so that tests leave nothing behind and
// never share web data.
class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quilmare-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The test's own environment is left unchanged; the home reaches children only through
        // options.
        m_home = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_home); }

    // Each call builds fresh options, pointing HOME and the three XDG directories at this test's
    // home.
    ChildProcess::Options options(std::vector<std::string> arguments = {}) const {
        ChildProcess::Options o;
        o.arguments = std::move(arguments);
        o.set = {{"HOME", m_home}, {"XDG_DATA_HOME", m_home + "/data"},
                 {"XDG_CACHE_HOME", m_home + "/cache"}, {"XDG_CONFIG_HOME", m_home + "/config"}};
        return o;
    }

    std::string m_home;
};

bool has_display() { return std::getenv("DISPLAY") != nullptr; }

} // namespace

TEST_F(ProcessTest, WithoutADisplayItReportsTheGtkFailureAndExits101) {
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--help", "x", "-v"}}) {
        auto o = options(args);
        // With both display variables removed, GTK cannot open any backend.
        o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        ChildProcess child(QUILMARE_BINARY, o);
        auto status = child.wait_for_exit(30s);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        // Status 101 marks both start-up failures here, as against 0 after an ordinary window
        // close.
        EXPECT_EQ(*status, 101);
        EXPECT_NE(child.standard_error().find("Failed to initialize gtk backend!"), std::string::npos)
            << child.standard_error();
    }
}

TEST_F(ProcessTest, AFailingContextIsReportedBeforeAnyWindowExists) {
    if (!has_display())
        GTEST_SKIP() << "needs an X display";
    X11Windows x11;
    ChildProcess child(QUILMARE_FAILING_CONTEXT_BINARY, options());
    auto status = child.wait_for_exit(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 101);
    std::string err = child.standard_error();
    EXPECT_NE(err.find("injected context failure"), std::string::npos) << err;
    EXPECT_NE(err.find("the generated Shell `Context` panicked during creation"), std::string::npos) << err;
    // The process has ended; had it mapped a window, the map event is queued.
    EXPECT_FALSE(x11.wait_for_window("Quilmare", 0ms).has_value());
}

TEST_F(ProcessTest, ClosingTheWindowEndsTheProgramWithStatusZeroWhateverTheArguments) {
    if (!has_display())
        GTEST_SKIP() << "needs an X display";
    // One connection for the whole test: Xvfb resets when its last client
    // leaves, and refuses connections while it does.
    X11Windows x11;
    // The extra arguments change neither the window size nor the exit status.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--fullscreen", "file.txt"}}) {
        ChildProcess child(QUILMARE_BINARY, options(args));
        auto window = x11.wait_for_window("Quilmare", 60s);
        ASSERT_TRUE(window.has_value()) << child.standard_error();
        auto geometry = x11.geometry(*window);
        EXPECT_EQ(geometry.width, 1280);
        EXPECT_EQ(geometry.height, 800);
        x11.request_close(*window);
        auto status = child.wait_for_exit(30s);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window closed";
        EXPECT_EQ(*status, 0) << child.standard_error();
    }
}
