// The smallest WebKitGTK program with the same window and page, as a baseline
// for whole-process measurements:
//   minimal_webkit URL          exits once URL has loaded;
//   minimal_webkit --roundtrip  2000 sequential fetch POSTs to a custom scheme
//                               whose handler answers at once, repeated;
//   minimal_webkit --bigfetch   100 fetches of 10 MiB of JSON from a custom
//                               scheme, each read with r.json().
#include "page_timing.h"

#include <cstring>
#include <gtk/gtk.h>
#include <string>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace {
// One script to time, with its label and the divisor for the per-operation figure.
struct Measurement {
    const char* script;
    const char* what;
    double per;
};
} // namespace

int main(int argc, char** argv) {
    // Without an argument there is nothing to load; status 2 marks the usage error.
    if (argc < 2)
        return 2;
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quilmare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* web_view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), web_view);
    // In URL mode this is the whole measurement: the process ends at the first finished load.
    // `_exit` skips atexit handlers and GTK teardown.
    g_signal_connect(web_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED)
                             _exit(0);
                     }),
                     nullptr);
    const bool roundtrip = std::strcmp(argv[1], "--roundtrip") == 0;
    const bool bigfetch = std::strcmp(argv[1], "--bigfetch") == 0;
    // Static because the scheme handler is a capture-less lambda. The wrapper {"fill":""} takes 11
    // bytes, so the text is exactly 10 MiB.
    static const std::string big = "{\"fill\":\"" + std::string(10 * 1024 * 1024 - 11, 'x') + "\"}";
    if (roundtrip || bigfetch) {
        webkit_web_context_register_uri_scheme(
            webkit_web_view_get_context(WEBKIT_WEB_VIEW(web_view)), "bench",
            [](WebKitURISchemeRequest* request, gpointer) {
                const char* path = webkit_uri_scheme_request_get_path(request);
                const bool page = std::strcmp(path, "/") == 0;
                // "/" gets a minimal HTML page and "/big" the 10 MiB object. Any other path, such
                // as "/call" from the round-trip script, gets a small JSON string.
                const std::string_view body = page ? "<!doctype html><title>bench</title>"
                                              : std::strcmp(path, "/big") == 0
                                                  ? std::string_view(big)
                                                  : "\"1.0.0\"";
                // The memory stream neither copies nor frees the data, so `body` must outlive it;
                // the literals and the static string do.
                auto stream =
                    quilmare::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_data(
                        body.data(), static_cast<gssize>(body.size()), nullptr));
                auto response = quilmare::GObjectPtr<WebKitURISchemeResponse>::adopt(
                    webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
                webkit_uri_scheme_response_set_content_type(
                    response.get(), page ? "text/html" : "application/json");
                // The response takes ownership of the headers.
                SoupMessageHeaders* headers =
                    soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
                // Every response allows any origin, so the page's fetches to the scheme can read
                // their answers.
                soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
                webkit_uri_scheme_response_set_http_headers(response.get(), headers);
                webkit_uri_scheme_request_finish_with_response(request, response.get());
            },
            nullptr, nullptr);
        // Matching on null data removes the exiting load handler registered above. Loading the
        // bench page then runs the measurement instead of ending the process.
        g_signal_handlers_disconnect_matched(web_view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             nullptr);
        // What to time once the page has loaded.
        static Measurement measurement =
            bigfetch ? Measurement{"const runs = []; for (let i = 0; i < 100; i++) { const t0 = performance.now();"
                                   " const r = await fetch('bench://localhost/big'); const v = await r.json();"
                                   " if (v.fill.length < 1000) throw new Error('short');"
                                   " runs.push(performance.now() - t0); } return runs;",
                                   "10 MiB JSON by plain fetch (ms per answer)", 1}
                     : Measurement{"const runs = []; for (let r = 0; r < 7; r++) { const t0 = performance.now();"
                                   " for (let i = 0; i < 2000; i++) { const r = await fetch('bench://localhost/call',"
                                   " {method: 'POST', body: '{}', headers: {'Content-Type': 'application/json'}});"
                                   " await r.json(); } runs.push(performance.now() - t0); } return runs;",
                                   "fetch POST to a custom scheme x2000", 2000};
        // The timed function prints its figures and exits the process itself.
        g_signal_connect(web_view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, Measurement* m) {
                             if (event == WEBKIT_LOAD_FINISHED)
                                 quilmare::bench::run_timed_page_function(view, m->script, m->what, m->per);
                         }),
                         &measurement);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), "bench://localhost/");
    } else {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);
    }
    // Loads start only once `gtk_main` runs the loop.
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
