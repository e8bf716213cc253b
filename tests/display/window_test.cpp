/*
 * Starts the application on a loopback service and checks the main window as GTK and the X server
 * see it. It also checks that cookies persist across two runs in the same temporary home, that
 * automation is enabled only by an exact environment value, and that a close request from X
 * destroys the window and its web view.
 */
#include <fstream>
#include <gtk/gtk.h>
#include <sstream>
#include <webkit2/webkit2.h>

#include "display_fixture.h"
#include "support/loopback_server.h"
#include "support/x11_windows.h"

using namespace quilmare;
using quilmare::testing::LoopbackServer;

namespace {

class WindowTest : public quilmare::testing::DisplayTest {};

// The title given here is what the tests read back through document.title.
LoopbackServer::Response page(const std::string& title) {
    LoopbackServer::Response r;
    r.body = "<!doctype html><title>" + title + "</title><p>service</p>";
    return r;
}

// A file that does not exist yet yields empty text, so polling on it simply keeps waiting.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(WindowTest, OpensTheMainWindowOnTheServiceOrigin) {
    LoopbackServer server([](const auto&) { return page("Service"); });
    auto& app = start(manifest::build_context(server.url("/")));
    auto* web_view = app.find_web_view("main");
    ASSERT_NE(web_view, nullptr);
    ASSERT_TRUE(wait_for_load(*web_view, server.url("/")));
    EXPECT_EQ(run_js(*web_view, "return document.title;").value(), "\"Service\"");

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(web_view->web_view()));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(toplevel)), "Quilmare");

    // What the X server sees: inner size, centring and the size limit.
    quilmare::testing::X11Windows x11;
    auto window = x11.wait_for_window("Quilmare", std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value());
    // The window can be mapped before its final size is set, so the test waits for width 1280
    // rather than reading an earlier geometry.
    ASSERT_TRUE(wait_until([&] { return x11.geometry(*window).width == 1280; }));
    auto g = x11.geometry(*window);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 800);
    // For centring on a 1920-pixel-wide screen, x is (1920 - 1280) / 2 = 320.
    EXPECT_EQ(g.x, (x11.screen_width() - 1280) / 2);
    EXPECT_EQ(g.y, (x11.screen_height() - 800) / 2);
    EXPECT_EQ(g.min_width, 900);
    EXPECT_EQ(g.min_height, 600);
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(toplevel)));
    EXPECT_TRUE(gtk_window_get_deletable(GTK_WINDOW(toplevel)));
    EXPECT_NE(gtk_window_get_icon(GTK_WINDOW(toplevel)), nullptr);
}

TEST_F(WindowTest, KeepsCookiesInTheWebDataDirectoryAcrossRuns) {
    std::string seen_cookie;
    // The cookie is set only on a request that carries none, so the second run passes only if the
    // stored cookie was sent back.
    LoopbackServer server([&](const LoopbackServer::Request& request) {
        auto response = page("Cookie");
        if (auto it = request.headers.find("Cookie"); it != request.headers.end())
            seen_cookie = it->second;
        else
            response.headers.push_back({"Set-Cookie", "session=kept-across-runs; Max-Age=3600; Path=/"});
        return response;
    });
    const auto cookies = web_data_directory() / "cookies";

    auto& first = start(manifest::build_context(server.url("/")));
    ASSERT_TRUE(wait_for_load(*first.find_web_view("main"), server.url("/")));
    // The network process writes the file; watch the directory to wake up.
    auto monitor = GObjectPtr<GFileMonitor>::adopt(g_file_monitor_directory(
        GObjectPtr<GFile>::adopt(g_file_new_for_path(web_data_directory().c_str())).get(), G_FILE_MONITOR_NONE,
        nullptr, nullptr));
    ASSERT_TRUE(wait_until([&] { return read_file(cookies).find("kept-across-runs") != std::string::npos; }))
        << "no cookie file at " << cookies;
    // stop destroys the first application and drains the loop before the second one starts on the
    // same cookie file.
    stop();

    auto& second = start(manifest::build_context(server.url("/")));
    ASSERT_TRUE(wait_for_load(*second.find_web_view("main"), server.url("/")));
    // Only the name=value pair is sent back; attributes such as Max-Age never appear in a Cookie
    // header.
    EXPECT_EQ(seen_cookie, "session=kept-across-runs");
}

TEST_F(WindowTest, AutomationIsAllowedOnlyForExactlyTrue) {
    LoopbackServer server([](const auto&) { return page("Automation"); });
    struct Case {
        const char* value; // nullptr: unset
        bool allowed;
    };
    // Only the exact lower-case "true" enables automation, for both the context and the view. An
    // unset variable, "TRUE" and "1" all leave it off.
    for (Case c : {Case{nullptr, false}, Case{"TRUE", false}, Case{"1", false}, Case{"true", true}}) {
        if (c.value)
            setenv("SHELL_WEBVIEW_AUTOMATION", c.value, 1);
        else
            unsetenv("SHELL_WEBVIEW_AUTOMATION");
        // Each case builds a fresh application after its value is set.
        auto& app = start(manifest::build_context(server.url("/")));
        auto* web_view = app.find_web_view("main");
        ASSERT_NE(web_view, nullptr);
        WebKitWebContext* context = webkit_web_view_get_context(web_view->web_view());
        EXPECT_EQ(webkit_web_context_is_automation_allowed(context), c.allowed) << (c.value ? c.value : "unset");
        EXPECT_EQ(webkit_web_view_is_controlled_by_automation(web_view->web_view()), c.allowed)
            << (c.value ? c.value : "unset");
        stop();
    }
    // Clears the variable so that later tests in this process start without it.
    unsetenv("SHELL_WEBVIEW_AUTOMATION");
}

TEST_F(WindowTest, AWindowCloseRequestDestroysTheWindow) {
    LoopbackServer server([](const auto&) { return page("Close"); });
    auto& app = start(manifest::build_context(server.url("/")));
    quilmare::testing::X11Windows x11;
    auto window = x11.wait_for_window("Quilmare", std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value());
    x11.request_close(*window);
    EXPECT_TRUE(wait_until([&] { return !app.has_windows(); }));
    EXPECT_EQ(app.find_web_view("main"), nullptr);
}
