/*
 * Times the application origin handler answering the root address. Its page comes from a small
 * in-memory `AssetProvider`, so no asset decoding is counted. The provider returns a copy of one
 * fixed page for "/index.html" and nothing for any other key. The page's byte count is reported as
 * a counter.
 */
#include "host/origin/app_origin_handler.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A page of the placeholder's size (about 450 bytes), held undecoded so that
// the measurement covers the handler alone and not the asset decoder.
class InMemoryPage : public quilmare::manifest::AssetProvider {
  public:
    InMemoryPage() {
        std::string page =
            "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"UTF-8\">\n"
            "<title>Quilmare</title>\n<style>html,body{margin:0;height:100%;"
            "background:#1a1c1f;color:#e8ebf2;font-family:system-ui,sans-serif;display:flex;"
            "align-items:center;justify-content:center}</style>\n</head>\n<body>\n"
            "<!-- Page d'attente : la fenêtre charge directement l'origine du service. "
            "Voir le fichier de configuration de compilation. -->\n"
            "<p>Chargement de Quilmare\xE2\x80\xA6</p>\n</body>\n</html>\n";
        // Held as bytes because `lookup` must return a byte vector; each lookup returns a fresh
        // copy of it.
        m_page.assign(page.begin(), page.end());
    }

    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const override {
        // Any other key is absent, so a request for another asset would time the missing-asset
        // path.
        if (key != "/index.html")
            return std::nullopt;
        return m_page;
    }

    std::size_t size() const { return m_page.size(); }

  private:
    std::vector<std::uint8_t> m_page;
};

void BM_AppOriginIndexPage(benchmark::State& state) {
    InMemoryPage assets;
    quilmare::host::AppOriginHandler handler("https://app.quilmare.eu", assets);
    for (auto _ : state) {
        auto response = handler.respond("shell://localhost/");
        benchmark::DoNotOptimize(response);
    }
    state.counters["page_bytes"] = static_cast<double>(assets.size());
}
BENCHMARK(BM_AppOriginIndexPage)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
