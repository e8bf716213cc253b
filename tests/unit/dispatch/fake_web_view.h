/*
 * A WebViewHandle without a display, for dispatch tests. Label, window label and URI are fixed at
 * construction and returned as given, and each script passed to evaluate_script is kept, in order,
 * in scripts instead of being run.
 */
#pragma once

#include "host/bridge/web_view_handle.h"

#include <string>
#include <vector>

namespace quilmare::host::testing {

// A web view without a display: fixed labels and URI, scripts collected.
class FakeWebView final : public WebViewHandle {
  public:
    FakeWebView(std::string label, std::string window_label, std::string uri = {})
        : m_label(std::move(label)), m_window_label(std::move(window_label)),
          m_uri(std::move(uri)) {}

    std::string label() const override { return m_label; }
    std::string window_label() const override { return m_window_label; }
    std::string current_uri() const override { return m_uri; }
    void evaluate_script(std::string script) override { scripts.push_back(std::move(script)); }

    std::vector<std::string> scripts;

  private:
    std::string m_label;
    std::string m_window_label;
    std::string m_uri;
};

} // namespace quilmare::host::testing
