// A 10 MiB JSON answer delivered to a page by a channel (parked, then fetched
// over the ipc scheme), 100 times; prints the median throughput and the host
// process's resident memory after the first and after the last answer.
// Compare with `minimal_webkit --bigfetch`.
#include "commands/app_commands.h"
#include "host/application.h"
#include "host/dispatch/invocation.h"
#include "host/window/web_view_host.h"
#include "page_timing.h"

#include <fstream>
#include <gtk/gtk.h>

using namespace quilmare;

namespace {

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main() {
    // One object of 10 MiB of JSON text.
    const std::string big = "{\"fill\":\"" + std::string(10 * 1024 * 1024 - 11, 'x') + "\"}";
    auto context = manifest::build_context("http://127.0.0.1:9/");
    context.config.app.windows[0].url = manifest::classify_window_address("index.html");
    auto builder = host::ApplicationBuilder::create_default();
    const std::string key = builder->invoke_key();
    host::Application* app_ptr = nullptr;
    bool started = false;
    builder->set_command_handler([&big](host::Invocation& invocation) {
        if (invocation.command() == "big")
            return invocation.answer(host::BridgeResponse::success_json_text(big)), true;
        if (invocation.command() == "rss")
            return invocation.resolve(resident_kib()), true;
        return false;
    });
    builder->set_page_load_hook([&](const std::string& label, host::PageLoadEvent event) {
        if (event != host::PageLoadEvent::Finished || started)
            return;
        started = true;
        // The answer goes over the message handler with channels allowed, so
        // the host parks it and the page fetches it over the scheme.
        std::string body =
            "const I = window.__SHELL_INTERNALS__; const key = " + nlohmann::json(key).dump() +
            ";"
            " const call = (cmd) => new Promise((resolve, reject) => {"
            "   const callback = I.transformCallback(resolve, true), error = "
            "I.transformCallback(reject, true);"
            "   window.ipc.postMessage(JSON.stringify({cmd, callback, error, payload: {},"
            "     options: {customProtocolIpcBlocked: false}, __SHELL_INVOKE_KEY__: key})); });"
            " const runs = []; let rssAfterFirst = 0;"
            " for (let i = 0; i < 100; i++) { const t0 = performance.now(); const v = await "
            "call('big');"
            "   if (v.fill.length < 1000) throw new Error('short'); runs.push(performance.now() - "
            "t0);"
            "   if (i === 0) rssAfterFirst = await call('rss'); }"
            " const rssAfterLast = await call('rss');"
            " console.log('rss', rssAfterFirst, rssAfterLast);"
            " return runs.concat([-1, rssAfterFirst, rssAfterLast]);";
        bench::run_timed_page_function(
            app_ptr->find_web_view(label)->web_view(), body,
            "10 MiB JSON by channel (ms per answer; trailing -1, RSS KiB after 1 and 100)", 1);
    });
    auto app = host::Application::build(std::move(builder.value()), std::move(context));
    if (!app)
        return 1;
    app_ptr = app->get();
    return (*app)->run();
}
