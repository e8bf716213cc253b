#include "host/bridge/answer_delivery.h"
#include "host/bridge/callback_script.h"

#include "bench_web_view.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>

using namespace quilmare::host;

namespace {

using quilmare::bench::BenchWebView;

// A JSON object of exactly 20000 bytes shaped like a real answer: many small
// records with strings, numbers, apostrophes and escaped characters to quote.
std::string answer_object() {
    nlohmann::json items = nlohmann::json::array();
    std::string text;
    for (int i = 0;; ++i) {
        items.push_back({{"id", i},
                         {"name", "contact " + std::to_string(i)},
                         {"note", "it's \"quoted\" and C:\\path"},
                         {"unread", i % 7},
                         {"tags", {"inbox", "team"}}});
        text = nlohmann::json{{"items", items}, {"pad", ""}}.dump();
        if (text.size() > 19800)
            break;
    }
    nlohmann::json value = {{"items", items}, {"pad", std::string(20000 - text.size(), 'p')}};
    return value.dump();
}

void BM_CallbackScriptJsonParseForm(benchmark::State& state) {
    const std::string text = answer_object();
    for (auto _ : state) {
        std::string script = page_callback_script({3141592653u, 2718281828u}, text);
        benchmark::DoNotOptimize(script.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CallbackScriptJsonParseForm)->Repetitions(9)->ReportAggregatesOnly(true);

// The answer of a page that can fetch: parked in the queue and a fetch script
// evaluated. The fetch is included so that the queue stays at one entry.
void BM_DeliverLargeObjectThroughChannel(benchmark::State& state) {
    const std::string text = answer_object();
    BenchWebView webview;
    ChannelDataQueue queue;
    std::uint32_t next_id = 0;
    for (auto _ : state) {
        deliver_answer(BridgeResponse::success_json_text(text), {1, 2}, ChannelUse::Allowed,
                       webview, queue);
        auto parked = queue.take(next_id++);
        benchmark::DoNotOptimize(parked);
    }
    if (queue.size() != 0)
        state.SkipWithError("the answer was not parked under the expected data identifier");
}
BENCHMARK(BM_DeliverLargeObjectThroughChannel)->Repetitions(9)->ReportAggregatesOnly(true);

// The answer of a page that has given up on the scheme: the `JSON.parse` form.
void BM_DeliverLargeObjectWithoutChannel(benchmark::State& state) {
    const std::string text = answer_object();
    BenchWebView webview;
    ChannelDataQueue queue;
    for (auto _ : state) {
        deliver_answer(BridgeResponse::success_json_text(text), {1, 2}, ChannelUse::NotAllowed,
                       webview, queue);
    }
}
BENCHMARK(BM_DeliverLargeObjectWithoutChannel)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DeliverSmallAnswer(benchmark::State& state) {
    BenchWebView webview;
    ChannelDataQueue queue;
    for (auto _ : state) {
        deliver_answer(BridgeResponse::success_json_text(R"({"label":"main","width":1280})"),
                       {1, 2}, ChannelUse::Allowed, webview, queue);
    }
}
BENCHMARK(BM_DeliverSmallAnswer)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
