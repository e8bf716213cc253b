/*
 * Bridges the engine's shell-scheme requests to AppOriginHandler. The request is parsed on the
 * calling thread. A GTask then carries the URI, a fresh handler and the response slot to a GLib
 * worker thread. Its completion callback hands the response back to the engine.
 */
#include "host/origin/app_origin_scheme.h"

#include <gio/gio.h>
#include <memory>
#include <webkit2/webkit2.h>

#include "host/origin/app_origin_handler.h"
#include "host/window/custom_scheme.h"
#include "host/window/web_view_host.h"
#include "platform/glib_ptr.h"

namespace quilmare::host {
namespace {

// Per-request state owned by the task; the task's destroy notify frees it after the callback has
// moved the response out.
struct OriginTask {
    std::string uri;
    AppOriginHandler handler;
    SchemeResponse response;
};

} // namespace

void answer_app_origin_request(WebKitURISchemeRequest* request, const manifest::AssetProvider& assets) {
    auto parsed = read_scheme_request(request);
    if (!parsed) {
        fail_scheme_request(request, parsed.error());
        return;
    }
    WebViewHost* host = WebViewHost::from(webkit_uri_scheme_request_get_web_view(request));
    // Without a web view host, the handler answers with the opaque origin "null".
    std::string origin = host ? host->origin() : std::string("null");

    // The task keeps the engine's request alive until the answer is back on
    // the main thread, where the task was made.
    auto task = GObjectPtr<GTask>::adopt(g_task_new(
        request, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* state = static_cast<OriginTask*>(g_task_get_task_data(G_TASK(result)));
            finish_scheme_request(WEBKIT_URI_SCHEME_REQUEST(source), std::move(state->response));
        },
        nullptr));
    auto* state = new OriginTask{std::move(parsed->uri), AppOriginHandler(std::move(origin), assets), {}};
    g_task_set_task_data(task.get(), state, [](gpointer data) { delete static_cast<OriginTask*>(data); });
    g_task_run_in_thread(task.get(), [](GTask* t, gpointer, gpointer data, GCancellable*) {
        auto* s = static_cast<OriginTask*>(data);
        s->response = s->handler.respond(s->uri);
        // Returning completes the task, which schedules the callback in the main context where the
        // task was created.
        g_task_return_boolean(t, TRUE);
    });
}

} // namespace quilmare::host
