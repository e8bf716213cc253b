/*
 * Google Benchmark cases for one bridge call over the ipc scheme: a fixed POST for the app
 * plugin's `name` command is parsed, dispatched through the access and invoke-key checks, and its
 * answer turned into a scheme response. Three further cases time the request parse, the origin URL
 * parse and the response building on their own. The whole-call case builds the context, access
 * authority, plugin registry and dispatcher once, outside the loop. Each iteration parses a new
 * request from the same template.
 */
#include "host/bridge/ipc_request.h"
#include "host/bridge/ipc_response.h"
#include "host/dispatch/dispatcher.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/core_plugins.h"
#include "manifest/context.h"

#include "bench_web_view.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <variant>

using namespace quilmare;
using namespace quilmare::host;

namespace {

using quilmare::bench::BenchWebView;

// The path is "plugin:app|name" percent-encoded. The headers carry the invoke key, the page origin
// and the callback and error identifiers.
IpcHttpRequest small_request(const std::string& key) {
    IpcHttpRequest request;
    request.method = "POST";
    request.uri = "ipc://localhost/plugin%3Aapp%7Cname";
    request.headers = {{"Content-Type", "application/json"}, {"Shell-Invoke-Key", key},
                       {"Origin", "shell://localhost"},      {"Shell-Callback", "3141592653"},
                       {"Shell-Error", "2718281828"},        {"Accept", "*/*"}};
    request.body = {'{', '}'};
    return request;
}

// One call of the app plugin from the main window over the program's own
// table: the request parse, the invoke-key and access checks, the plugin's
// answer and the scheme response built from it.
void BM_IpcParseDispatchAnswer(benchmark::State& state) {
    manifest::Context context = manifest::build_context("https://app.quilmare.eu/");
    AccessAuthority authority(context.access);
    PluginRegistry plugins;
    // Every core plugin name is registered so that the lookup runs over the full table. Only `app`
    // gets real commands; the others are `PluginWithoutCommands`.
    for (std::string_view name : core_plugin_names) {
        if (name == "app")
            plugins.register_plugin(
                std::make_shared<AppPlugin>(context.package, context.config.identity.identifier));
        else
            plugins.register_plugin(std::make_shared<PluginWithoutCommands>(std::string(name)));
    }
    // Must equal the `Shell-Invoke-Key` header the template is built with, or the call fails the
    // invoke-key check and the loop reports an error.
    const std::string key = "abcdefghij0123456789";
    Dispatcher dispatcher(key, LocalOrigin::for_front_end(context.config.build.front_end_source),
                          authority, plugins, [](Invocation&) { return false; });
    auto webview = std::make_shared<BenchWebView>();
    const IpcHttpRequest templ = small_request(key);

    for (auto _ : state) {
        // `std::get` assumes the request parsed into a `BridgeRequest`; any other alternative
        // would make it throw `std::bad_variant_access`.
        auto accepted = accept_ipc_request(templ, WebViewPresence::Alive);
        SchemeResponse response;
        dispatcher.dispatch(webview, std::get<BridgeRequest>(std::move(accepted)),
                            [&](BridgeResponse answer, const AnsweredCall&) {
                                response = ipc_answer_response(std::move(answer));
                            });
        benchmark::DoNotOptimize(response);
        if (response.status != 200)
            state.SkipWithError("the call was not answered");
    }
}
BENCHMARK(BM_IpcParseDispatchAnswer)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

namespace {

// The parts of the call above, apart.
void BM_IpcParse(benchmark::State& state) {
    const IpcHttpRequest templ = small_request("abcdefghij0123456789");
    for (auto _ : state) {
        auto accepted = accept_ipc_request(templ, WebViewPresence::Alive);
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_IpcParse)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_OriginUrlParse(benchmark::State& state) {
    for (auto _ : state) {
        auto url = parse_url("shell://localhost");
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_OriginUrlParse)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_AnswerResponse(benchmark::State& state) {
    for (auto _ : state) {
        auto response = ipc_answer_response(BridgeResponse::success_json_text("\"Quilmare\""));
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_AnswerResponse)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
