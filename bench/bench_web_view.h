#pragma once

// A web view for in-process benchmarks: the main window's labels, a local
// document, and scripts that are kept from being optimised away.
#include <benchmark/benchmark.h>
#include <string>

#include "host/bridge/web_view_handle.h"

namespace quilmare::bench {

class BenchWebView final : public host::WebViewHandle {
  public:
    std::string label() const override { return "main"; }
    std::string window_label() const override { return "main"; }
    std::string current_uri() const override { return "shell://localhost/"; }
    void evaluate_script(std::string script) override { benchmark::DoNotOptimize(script.data()); }
};

} // namespace quilmare::bench
