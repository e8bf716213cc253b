/*
 * Implements the display fixture. SetUp skips when there is no X display and points HOME and the
 * XDG directories at a fresh temporary directory. start builds and starts the application, with an
 * optional builder customisation. wait_until, wait_for_load and run_js turn the GLib main loop
 * until a condition holds or a timer fires. TearDown stops the application, drains pending
 * main-loop work and deletes the directory.
 */
#include "display_fixture.h"

#include <cstdlib>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commands/app_commands.h"
#include "platform/glib_ptr.h"

namespace quilmare::testing {

void DisplayTest::SetUp() {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quilmare-display-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_home = pattern;
    // The overwrite flag 1 replaces the runner's own values, so the application's data, cache and
    // config all land under the temporary home.
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_home / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
}

void DisplayTest::TearDown() {
    // stop comes before remove_all, so the application's views are gone before their directory is
    // deleted.
    stop();
    if (!m_home.empty())
        std::filesystem::remove_all(m_home);
}

host::Application& DisplayTest::start(manifest::Context context,
                                      const std::function<void(host::ApplicationBuilder&)>& customise) {
    auto builder = host::ApplicationBuilder::create_default();
    EXPECT_TRUE(builder.ok());
    // The program's handler is installed first, so customise may replace it, as the channel tests
    // do with a wrapper.
    builder->set_command_handler(make_app_command_handler(manifest::program_identifier));
    if (customise)
        customise(builder.value());
    auto app = host::Application::build(std::move(builder.value()), std::move(context));
    EXPECT_TRUE(app.ok()) << app.error();
    // Assigning m_app destroys any earlier application, which is why tests that start twice call
    // stop between the runs.
    m_app = std::move(app.value());
    auto started = m_app->start();
    EXPECT_TRUE(started.ok()) << started.error();
    return *m_app;
}

void DisplayTest::stop() {
    m_app.reset();
    // Let the engine finish what the destroyed views left behind.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool DisplayTest::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool timed_out = false;
    // A one-shot timer sets timed_out. Each blocking iteration dispatches at least one source, so
    // done is checked again after every event.
    guint timer = g_timeout_add(static_cast<guint>(limit.count()), [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &timed_out);
    while (!done() && !timed_out)
        g_main_context_iteration(nullptr, TRUE);
    // The timer is removed only if it has not fired; once it returns G_SOURCE_REMOVE, it no longer
    // exists.
    if (!timed_out)
        g_source_remove(timer);
    // The last done() call decides the result, so a condition met in the same iteration as the
    // timeout still counts.
    return done();
}

bool DisplayTest::wait_for_load(host::WebViewHost& web_view, const std::string& uri) {
    return wait_until([&] {
        return web_view.current_uri() == uri && !webkit_web_view_is_loading(web_view.web_view());
    });
}

Result<std::string> DisplayTest::run_js(host::WebViewHost& web_view, const std::string& body) {
    struct Outcome {
        bool done = false;
        std::optional<std::string> json;
        std::string error;
    };
    // Shared with the callback, which may come after a timed-out wait.
    auto outcome = std::make_shared<Outcome>();
    // Wrapping the body in an async arrow lets it use await and return. JSON.stringify turns the
    // result into JSON text, and an undefined result yields undefined, which is reported as
    // "undefined".
    std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        web_view.web_view(), wrapped.c_str(), static_cast<gssize>(wrapped.size()), nullptr, nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Adopting the heap-allocated shared pointer frees it on every completion path. It
            // also keeps Outcome alive even when run_js has already returned after a timeout.
            std::unique_ptr<std::shared_ptr<Outcome>> holder(static_cast<std::shared_ptr<Outcome>*>(data));
            Outcome* out = holder->get();
            GErrorOut error;
            auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, error.out()));
            // A null value means the call failed. The error message is kept and json stays empty,
            // which run_js turns into an error result.
            if (!value) {
                out->error = error.message();
            } else if (jsc_value_is_undefined(value.get())) {
                out->json = "undefined";
            } else {
                GCharPtr text(jsc_value_to_string(value.get()));
                out->json = text ? text.get() : "";
            }
            out->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    if (!wait_until([&] { return outcome->done; }))
        return make_error("the script did not finish");
    if (!outcome->json)
        return make_error(outcome->error);
    return *outcome->json;
}

} // namespace quilmare::testing
