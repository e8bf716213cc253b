#include "manifest/embedded_asset_table.h"

#include <benchmark/benchmark.h>

namespace {

// One lookup of the placeholder page as the application origin's handler makes
// it: the stored stream decoded completely into a fresh buffer.
void BM_AssetLookupIndexHtml(benchmark::State& state) {
    const quilmare::manifest::EmbeddedAssetTable table =
        quilmare::manifest::EmbeddedAssetTable::compiled();
    std::size_t decoded = 0;
    for (auto _ : state) {
        auto page = table.lookup("/index.html");
        if (!page) {
            state.SkipWithError("the placeholder page does not decode");
            break;
        }
        decoded = page->size();
        benchmark::DoNotOptimize(page->data());
        benchmark::ClobberMemory();
    }
    state.counters["decoded_bytes"] = static_cast<double>(decoded);
    state.counters["stored_bytes"] = static_cast<double>(table.stored("/index.html")->size());
}
BENCHMARK(BM_AssetLookupIndexHtml)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
