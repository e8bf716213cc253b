#include "host/bridge/main_thread_runner.h"

#include <glib.h>

namespace quilmare::host {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
    try {
        (*static_cast<Task*>(data))();
    } catch (...) {
        // Nothing may cross the main loop; the task's owner had its chance to
        // answer the failure itself.
    }
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<Task*>(data);
}

void run_on_default_context(Task task) {
    GMainContext* context = g_main_context_default();
    // The owner of the default context is the main thread while its loop runs;
    // a task from there needs no detour. Any other thread, or the main thread
    // before the loop has started, queues the task. g_main_context_invoke is
    // not used because it would run the task right away on a worker thread
    // that happens to acquire the idle context.
    if (g_main_context_is_owner(context)) {
        task();
        return;
    }
    GSource* source = g_idle_source_new();
    // Default rather than idle priority, so that answers are not starved by
    // redraws and other idle work.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, new Task(std::move(task)), delete_task);
    g_source_attach(source, context);
    g_source_unref(source);
}

} // namespace

MainThreadRunner glib_main_thread_runner() {
    return run_on_default_context;
}

} // namespace quilmare::host
